// Whatever the address, what comes out of it is safe to show and to store, and survives being shared again.

#include "lib/live/share_address.h"

#include <cassert>

#include "lib/base/bytes.h"
#include "lib/base/utf8.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const ShareAddress address(std::string(Bytes::as_text({data, size})));
    const std::string name = address.file_name();
    assert(!name.empty() && name.size() <= ShareAddress::NAME_BYTES && name[0] != '.' && name.find('/') == name.npos);

    if (const auto program = address.program()) {
        assert(Utf8::is_valid(*program) && program->find('\0') == program->npos);
        const auto again = ShareAddress::carrying(address.page(), name, *program);
        assert(again.program() == program && again.file_name() == name && again.page() == address.page());
    }
    return 0;
}
