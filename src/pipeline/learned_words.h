// The learned words as the user sees and edits them: listed, added, forgotten.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "pipeline/typing_state.h"

namespace klv {

// The learned words in alphabetical order, copied under stateMu.
std::vector<std::string> learnedWords(Pipeline& p);

// As an undo learns a word: into exceptions under stateMu, lower-cased, then
// appended to the file as given. Call without stateMu.
void learnWord(Pipeline& p, std::string_view word);

enum class ForgetResult { forgotten, fileUnchanged };
// Out of exceptions at once, under stateMu, then out of the file. When the
// file cannot be changed the word still stays forgotten until the program
// starts again. Call without stateMu.
ForgetResult forgetWord(Pipeline& p, std::string_view word);

// The order words are listed in: by letter as the alphabets have them, so
// that ё follows е and ґ, є, і, ї their neighbours rather than the end.
bool alphabeticallyBefore(std::string_view a, std::string_view b);

}  // namespace klv
