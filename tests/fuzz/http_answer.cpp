// Reads any bytes as a web server's answer, and follows its redirect as far as the next address.

#include "lib/net/http_answer.h"

#include "lib/base/bytes.h"
#include "lib/net/web_address.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto answer = HttpAnswer::parse(Bytes::as_text({data, size}));
    if (answer && answer->body.size() > size)
        __builtin_trap();
    if (const auto location = answer ? answer->redirect() : std::nullopt) {
        WebAddress next{"host"};
        const auto refusal = attempt([&] { next = WebAddress::parse(next.resolve(*location)); });
        if (refusal ? refusal->class_name() != "ArgumentError"
                    : (next.host + next.path).find_first_of(" \r\n") != std::string::npos)
            __builtin_trap();
    }
    return 0;
}
