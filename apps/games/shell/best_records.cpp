#include "apps/games/shell/best_records.h"

#include <algorithm>

#include "lib/base/numbers.h"
#include "lib/base/text.h"
#include "lib/storage/file_store.h"
#include "lib/system/velmar.h"

namespace {

// Anyone can edit the file. A number that no game could have written counts as none.
int result_in(std::string_view text) {
    const int64_t number = Text::to_i(text);
    return number > 0 && std::in_range<int>(number) ? static_cast<int>(number) : 0;
}

int named_result_in(std::string_view text, std::string_view name) {
    const std::string label = std::string(name) + '=';
    int result = 0;
    for (const std::string& line : Text::split(text, "\n"))
        if (line.starts_with(label))
            result = result_in(line.substr(label.size()));
    return result;
}

} // namespace

BestRecords::BestRecords(std::string file, Better better, std::vector<std::string_view> names)
    : file_(std::move(file)), better_(better), names_(std::move(names)), results_(std::max(count_of(names_), 1)) {}

void BestRecords::load() {
    const std::string& saved = Velmar::files().read(file_);
    for (int index = 0; index < count_of(results_); ++index)
        results_[index] = names_.empty() ? result_in(saved) : named_result_in(saved, names_[index]);
}

void BestRecords::offer(int result, int index) {
    load();
    if (beats(result, results_[index])) {
        results_[index] = result;
        Velmar::files().write(file_, text());
    }
}

bool BestRecords::beats(int result, int record) const {
    if (result <= 0)
        return false;
    return record == 0 || (better_ == Better::HIGHER ? result > record : result < record);
}

std::string BestRecords::text() const {
    if (names_.empty())
        return std::to_string(best());
    std::vector<std::string> lines;
    for (int index = 0; index < count_of(names_); ++index)
        lines.push_back(fmt::format("{}={}", names_[index], results_[index]));
    return Text::join(lines, "\n");
}
