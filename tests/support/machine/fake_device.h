#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

// A block of registers or memory that a test plugs into the fake machine. Sizes are in bytes.
class FakeDevice {
public:
    virtual ~FakeDevice() = default;

    virtual uint32_t read(uint64_t offset, int size) = 0;
    virtual void write(uint64_t offset, int size, uint32_t value) = 0;
};

// A device that reads back what was written.
class FakeRam : public FakeDevice {
public:
    explicit FakeRam(size_t size) : bytes(size) {}

    uint32_t read(uint64_t offset, int size) override {
        uint32_t value = 0;
        std::memcpy(&value, &bytes.at(offset), size);
        return value;
    }

    void write(uint64_t offset, int size, uint32_t value) override { std::memcpy(&bytes.at(offset), &value, size); }

    std::vector<uint8_t> bytes;
};
