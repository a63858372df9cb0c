// What the equation-writer tests share for texts: UTF-8 for messages, the language's own value of
// a text (parsed and run by the calculator's parser and interpreter), and a run on a thread with a
// small stack for the deep-text checks.
#pragma once

#include <cstddef>
#include <string>

namespace eqwtest {

std::string Utf8(const std::u16string& s);
// The printed value of the text, or the printed error.
std::u16string Evaluated(const std::u16string& text);
// The text form of the tree the text parser builds from the text, which the tree checker passes.
std::u16string Written(const std::u16string& text);
// Runs fn(arg) on a thread with a stack of the given size and waits for it.
void RunOnSmallStack(size_t stackBytes, void* (*fn)(void*), void* arg);

}  // namespace eqwtest
