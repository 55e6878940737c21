/*
 * Parses a failure report into a line number and a text, then paints these either as a whole page
 * with wrapped rows or as a one-line strip along the bottom edge.
 */
#include "lib/live/live_failure.h"

#include <fmt/core.h>

#include "lib/base/numbers.h"
#include "lib/base/text.h"
#include "lib/gfx/theme.h"
#include "lib/ui/ui.h"

namespace {

constexpr int MARK_W = 4, MARGIN = 20, LINE_H = 18, FEWEST_COLUMNS = 10;
constexpr Color STRIP = 0xF0202232;

} // namespace

LiveFailure LiveFailure::from_report(std::string_view report) {
    // A report with no line break is kept whole as the text, so its message is not lost.
    const size_t line_end = report.find('\n');
    return {saturate<int>(Text::to_i(report)),
            std::string(line_end == std::string_view::npos ? report : report.substr(line_end + 1))};
}

std::string LiveFailure::place(const std::string& file_name) const {
    return line > 0 ? fmt::format("{}, line {}", file_name, line) : file_name;
}

void LiveFailure::draw_page(Canvas& canvas, const std::string& file_name) const {
    const int room = canvas.w() - 36, bottom = canvas.h() - 44;
    canvas.clear(Theme::WINDOW);
    canvas.fill(canvas.bounds().left_strip(MARK_W), Theme::YELLOW);
    UI::text_fit(canvas, {MARGIN, 16}, place(file_name), room, Theme::YELLOW, Gfx::BOLD);

    int y = 44;
    // In a very narrow window room may be small or negative; the minimum keeps the wrap width at
    // 10 columns or more.
    for (const std::string& row : UI::wrap(text, std::max(room / UI::mono_w(), FEWEST_COLUMNS))) {
        // Rows that would start at or below bottom are dropped, which keeps the hint's place: at a
        // height of 200 the last row starts at 152, the hint at 170.
        if (y >= bottom)
            break;
        canvas.text(MARGIN, y, row, Theme::TEXT, Gfx::MONO);
        y += LINE_H;
    }
    canvas.text(MARGIN, canvas.h() - 30, HINT, Theme::DIM, Gfx::SMALL);
}

void LiveFailure::draw_strip(Canvas& canvas) const {
    const Rect strip = canvas.bounds().bottom_strip(STRIP_H);
    canvas.fill(strip, STRIP);
    canvas.fill(strip.left_strip(MARK_W), Theme::YELLOW);
    const std::string first_line = text.substr(0, text.find('\n'));
    UI::text_fit(canvas, {14, strip.top() + 6}, line > 0 ? fmt::format("line {}: {}", line, first_line) : first_line,
                 canvas.w() - 24, Theme::TEXT, Gfx::SMALL);
}
