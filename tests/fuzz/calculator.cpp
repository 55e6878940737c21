// Reads any bytes as an expression, then pastes them and presses them as keys. Whatever result comes of it must read
// back as a number and be the same after copy and paste, but for the "e" of an exponent, which no key types: pasted,
// 1.5e+22 becomes the sum 1.5+22.

#include <cstdlib>
#include <string>
#include <tuple>

#include "apps/calculator/calculator_model.h"
#include "apps/calculator/calculator_parser.h"
#include "lib/base/bytes.h"
#include "lib/base/error.h"

namespace {

void check_result(CalculatorModel& model) {
    model.activate(CalculatorKey::EQUALS);
    if (!model.result() || model.result() == CalculatorModel::ERROR)
        return;
    const std::string copied = model.shown();
    CalculatorParser(copied).evaluate();
    std::string typed = copied;
    std::erase(typed, 'e');
    CalculatorModel pasted;
    pasted.paste(copied);
    if (pasted.expression() != typed)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text = Bytes::as_text({data, size});
    std::ignore = attempt([&] { CalculatorParser(text).evaluate(); });

    CalculatorModel model;
    model.paste(text);
    check_result(model);
    for (const uint8_t byte : std::span(data, size))
        model.activate(CalculatorKeypad::BUTTONS[byte % CalculatorKeypad::BUTTONS.size()].key);
    check_result(model);
    return 0;
}
