/*
 * Plays the sound hardware for driver tests: a register write is stored and, where it would start
 * work, served before the call returns. A command arrives through the command ring or the
 * immediate registers, is answered from the widgets, and its response goes back by the same link.
 * Tests set the public switches before they choose a card, and afterwards read the recorded
 * settings and the stream's buffers.
 */
#pragma once

#include "lib/sound/hd_audio.h"
#include "tests/support/machine/fake_machine.h"

// An HD Audio controller with four input streams and one codec, at address 2, whose widgets the test lays out.
class FakeHDAudio : public FakeRam {
public:
    static constexpr uint32_t CONVERTER = 0x000001, MIXER = 0x200101, SELECTOR = 0x300101, PIN = 0x400101;
    static constexpr uint32_t INPUT_AMPLIFIER = 0x2, OUTPUT_AMPLIFIER = 0x4, DIGITAL = 0x200, POWER = 0x400;
    static constexpr int STREAM = 0x100, CODEC = 2, LAST_WIDGET = 0x41;

    // The default capabilities have type 0xF in bits 20 to 23, which is none of the four types
    // above.
    struct Widget {
        uint32_t capabilities = 0xF00000;
        std::vector<uint32_t> sources;
        uint32_t configuration = 0, pin_capabilities = 0x10, rates = 0;
        bool long_form = false;
    };

    explicit FakeHDAudio(FakeMachine& machine, uint32_t base = 0xF000'0000) : FakeRam(0x4000) {
        location = machine.add_pci({0x8086, 0x2668, HDAudio::CLASS_AND_SUBCLASS << 8, {base}});
        machine.attach_memory(base, bytes.size(), *this);
        // Four output and four input streams. Input descriptors come first, 0x20 bytes each from
        // 0x80, so the first output is at 0x80 + 4 * 0x20 = STREAM.
        bytes[1] = 0x44;
    }

    void write(uint64_t offset, int size, uint32_t value) override {
        // Stored first, since some branches below overwrite what was just written.
        FakeRam::write(offset, size, value);
        if (offset == 0x08 && value & 1)
            FakeRam::write(0x0E, 2, announced);
        else if (offset == 0x58)
            bytes[0x58] = bytes[0x59] = 0;
        else if (offset == 0x48 && bytes[0x4C] & 2 && rings_work)
            serve_ring(value);
        else if (offset == 0x68 && value == 1)
            serve_immediately();
    }

    // The frames of one buffer of the stream.
    std::span<uint32_t> frames(int buffer) { return {memory(memory(read(STREAM + 0x18, 4))[4 * buffer]), 1024}; }

    PCI::Location location;
    std::map<int, Widget> widgets;
    // The function group's, which holds for every widget: it can mute, and plays at 0 dB on step 87.
    uint32_t amplifier = 0x8000'5757;
    uint16_t announced = 1 << CODEC;
    bool rings_work = true, immediate_works = true, chatters = false;
    // The commands that change something, without the codec's address.
    std::vector<uint32_t> settings;
    int commands = 0;

private:
    static uint32_t* memory(uint64_t address) { return reinterpret_cast<uint32_t*>(address); }

    // Answers only the entry that the write pointer names, so commands have to be queued one at a
    // time.
    void serve_ring(uint32_t entry) {
        if (chatters)
            respond(0xDEAD, 0x10);
        respond(answer(memory(read(0x40, 4))[entry]), 0);
    }

    void respond(uint32_t response, uint32_t flags) {
        constexpr int ENTRIES[] = {2, 16, 256};
        // The pointer names the last valid response, so it advances before the store; with two
        // entries it goes 0, 1, 0.
        bytes[0x58] = (bytes[0x58] + 1) % ENTRIES[bytes[0x5E] & 3];
        std::ranges::copy(std::array{response, flags}, memory(read(0x50, 4)) + 2 * bytes[0x58]);
    }

    void serve_immediately() {
        FakeRam::write(0x64, 4, answer(read(0x60, 4)));
        // A failing link has still counted and answered the command; only the valid bit stays off.
        bytes[0x68] = immediate_works ? 2 : 0;
    }

    uint32_t answer(uint32_t command) {
        ++commands;
        const int node = command >> 20 & 0xFF, verb = command >> 8 & 0xFFF, payload = command & 0xFF;
        if (command >> 28 != CODEC)
            return 0;
        // Verbs from 0xF00 up are queries. Verbs with a 16-bit payload pass too: 3 with 0xB057
        // looks like 0x3B0 here, but is recorded whole.
        if (verb < 0xF00)
            settings.push_back(command & 0xFFFFFFF);
        const Widget& widget = widgets[node];
        if (verb == 0xF02)
            return list_entries(widget, payload);
        return verb == 0xF1C ? widget.configuration : verb == 0xF00 ? parameter(node, widget, payload) : 0;
    }

    // Packs four short or two long entries, lowest first: sources 7, 8, 4 give 0x00040807. Places
    // past the end stay 0.
    static uint32_t list_entries(const Widget& widget, size_t index) {
        uint32_t entries = 0;
        for (int shift = 0; shift < 32 && index < widget.sources.size(); shift += widget.long_form ? 16 : 8)
            entries |= widget.sources[index++] << shift;
        return entries;
    }

    uint32_t parameter(int node, const Widget& widget, int which) const {
        switch (which) {
        case 0x00: return 0xABCD'0012;
        // First node above, count below: 0x40 widgets from node 2 end at LAST_WIDGET.
        case 0x04: return node == 0 ? 0x01'0001 : 0x02'0000 | (LAST_WIDGET - 1);
        case 0x05: return 1;
        case 0x09: return widget.capabilities;
        case 0x0A: return widget.rates;
        case 0x0C: return widget.pin_capabilities;
        case 0x0E: return widget.long_form << 7 | widget.sources.size();
        default: return node == 1 ? amplifier : 0;
        }
    }
};
