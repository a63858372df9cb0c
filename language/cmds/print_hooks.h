// The printer's hooks of the built-in entries.
// Their bodies are the printer's (language/printer/printhooks.cpp).
#pragma once

#include "language/cmds/commandentry.h"

// Printing functions for call nodes, divided by syntactic shape: infix and word operators, prefix
// and postfix forms, brackets, and the statements and loops of the programming language. Sharing
// one signature lets command entries hold them as interchangeable function pointers. A hook
// receives the node as const, so it reads the entry and arguments without changing the tree, and
// the sink is where its text goes.
int PrintInfixOperator(const CallNodeValue* call, CTextSink* sink);
int PrintWordOperator(const CallNodeValue* call, CTextSink* sink);
int PrintPrefixFunction(const CallNodeValue* call, CTextSink* sink);
int PrintNegation(const CallNodeValue* call, CTextSink* sink);
int PrintPostfixOperator(const CallNodeValue* call, CTextSink* sink);
int PrintParenthesis(const CallNodeValue* call, CTextSink* sink);
int PrintQuote(const CallNodeValue* call, CTextSink* sink);
int PrintArgumentOnly(const CallNodeValue* call, CTextSink* sink);
int PrintRange(const CallNodeValue* call, CTextSink* sink);
int PrintArrowFunction(const CallNodeValue* call, CTextSink* sink);
int PrintReturn(const CallNodeValue* call, CTextSink* sink);
int PrintBreak(const CallNodeValue* call, CTextSink* sink);
int PrintContinue(const CallNodeValue* call, CTextSink* sink);
int PrintDeclaration(const CallNodeValue* call, CTextSink* sink);
int PrintIfStatement(const CallNodeValue* call, CTextSink* sink);
int PrintCaseStatement(const CallNodeValue* call, CTextSink* sink);
int PrintForLoop(const CallNodeValue* call, CTextSink* sink);
int PrintWhileLoop(const CallNodeValue* call, CTextSink* sink);
int PrintRepeatLoop(const CallNodeValue* call, CTextSink* sink);
