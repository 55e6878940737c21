/*
 * Cuts the last word off the input, gathers the candidates that fit its place, and lets complete()
 * narrow them down to an addition or a list of choices. The shell and the Ruby prompt differ only
 * in their candidates and in the blank that follows a single match.
 */
#include "apps/terminal/completion.h"

#include <algorithm>

#include "apps/terminal/command_table.h"
#include "lib/base/text.h"
#include "lib/base/utf8.h"
#include "lib/storage/file_store.h"
#include "lib/system/velmar.h"

namespace {

using Words = std::vector<std::string>;

constexpr std::string_view IRB_WORDS[] = {"files", "wm",   "ps",   "kill",   "open_app", "notify", "spawn", "pause",
                                          "fetch", "exit", "puts", "Velmar", "Port",     "Clock",  "PCI",   "Fiber"};

// Without a blank, rfind() answers npos, and npos + 1 wraps to 0: the whole text is the word.
// After a trailing blank the word is empty, so every candidate fits.
std::string_view last_word(std::string_view before) {
    return before.substr(before.rfind(' ') + 1);
}

// Needs at least one word, and its answer is a view into the first. It shortens by whole UTF-8
// characters and at worst ends empty, which every word starts with.
std::string_view common_prefix(const Words& words) {
    std::string_view prefix = words.front();
    for (const std::string& word : words)
        while (!word.starts_with(prefix))
            prefix = prefix.substr(0, Utf8::previous(prefix, prefix.size()));
    return prefix;
}

Completion complete(std::string_view word, Words matches, std::string_view after_only_match) {
    std::erase_if(matches, [&](const std::string& candidate) { return !candidate.starts_with(word); });
    if (matches.empty())
        return {};
    if (matches.size() == 1)
        return {.addition = matches.front().substr(word.size()).append(after_only_match)};
    std::ranges::sort(matches);
    // With notes.rb and notes.txt, "no" gains "tes."; a second Tab can add nothing and gets both
    // names.
    if (const std::string_view prefix = common_prefix(matches); prefix.size() > word.size())
        return {.addition = std::string(prefix.substr(word.size()))};
    return {.choices = std::move(matches)};
}

Words command_names() {
    Words names;
    for (const Command& command : CommandTable::all())
        names.emplace_back(command.name);
    return names;
}

Words argument_candidates(std::string_view before) {
    const Words words = Text::words(before);
    const Command* command = words.empty() ? nullptr : CommandTable::find(words.front());
    if (!command || command->takes == Command::Takes::WORDS)
        return {};
    return command->takes == Command::Takes::FILES ? Velmar::files().names() : Velmar::all_app_names();
}

} // namespace

Completion Completion::at_shell(std::string_view before) {
    const std::string_view word = last_word(before);
    // The two are equal only while no blank has been typed, so the word is still the command's
    // name.
    return complete(word, word == before ? command_names() : argument_candidates(before), " ");
}

Completion Completion::at_irb(std::string_view before) {
    Words candidates = Velmar::files().names();
    candidates.insert(candidates.end(), std::begin(IRB_WORDS), std::end(IRB_WORDS));
    return complete(last_word(before), std::move(candidates), "");
}
