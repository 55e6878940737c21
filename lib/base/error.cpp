/*
 * Turns a caught exception into an Error by its dynamic type, where the first match decides and
 * RuntimeError takes the rest.
 */
#include "lib/base/error.h"

#include <new>
#include <stdexcept>

Error Error::from(const std::exception& exception) {
    // Copying a derived error keeps only the base, which holds both name and message.
    if (const auto* error = dynamic_cast<const Error*>(&exception))
        return *error;
    if (dynamic_cast<const std::bad_alloc*>(&exception) || dynamic_cast<const std::length_error*>(&exception))
        return {"NoMemoryError", "failed to allocate memory"};
    if (dynamic_cast<const std::out_of_range*>(&exception))
        return {"IndexError", exception.what()};
    if (dynamic_cast<const std::invalid_argument*>(&exception))
        return {"ArgumentError", exception.what()};
    return {"RuntimeError", exception.what()};
}
