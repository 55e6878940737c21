#pragma once

#include <string>
#include <string_view>
#include <vector>

// A game's best results, kept in a file: one bare number, or a line "name=number" for each of several.
// A result is positive, and 0 stands for none.
class BestRecords {
public:
    enum class Better { LOWER, HIGHER };

    // What the names refer to must outlive this object.
    BestRecords(std::string file, Better better, std::vector<std::string_view> names = {});

    void load();
    int best(int index = 0) const { return results_[index]; }
    // Saves the result if it beats the one in the file, which another window may have written since the last load().
    void offer(int result, int index = 0);

private:
    bool beats(int result, int record) const;
    std::string text() const;

    std::string file_;
    Better better_;
    std::vector<std::string_view> names_;
    std::vector<int> results_;
};
