// The core object's shared text buffer, where the equation writer's callbacks for other views
// build the texts they answer. Every writer cuts at 33 units and a zero unit.
#pragma once

#include <string_view>

// The buffer, null while no core object exists.
char16_t* SharedTextBuffer();
// The buffer holding text (cut to fit); null while no core object exists.
const char16_t* SetSharedText(std::u16string_view text);
