#pragma once

namespace Tessarine {

// While one of these says so, the running code counts as the user's: see HW::hw_set_interpreting.
class [[nodiscard]] Interpreting {
public:
    explicit Interpreting(bool interpreting);
    Interpreting(const Interpreting&) = delete;
    ~Interpreting();

    // What the innermost one says; no by default.
    static bool now();

private:
    bool before_;
};

} // namespace Tessarine
