#pragma once

#include <map>
#include <string>

#include "lib/sound/hda_widget.h"

// One codec on an HD Audio link. It finds a path of widgets from each output pin back to a converter, switches those
// paths on and turns their volume.
class HDACodec {
public:
    // Pin and converter included.
    static constexpr int LONGEST_PATH = 5;

    // Searches the paths. That only reads: a codec without outputs is left as it was.
    HDACodec(const std::shared_ptr<HDALink>& link, int address);

    int address() const { return address_; }
    // "QEMU 1af4:0012"
    std::string name() const;
    bool has_outputs() const { return !paths_.empty(); }
    // "pin 0x14 > 0x0c > 0x02, pin 0x21 > 0x0d > 0x03"
    std::string path_summary() const;
    bool plays_48000() const;

    void connect(int stream_tag, uint16_t format);
    // 100 plays at 0 dB.
    void apply_volume(int percent) const;
    // Whether an amplifier carries the volume on some path, and whether volume 0 mutes every path.
    bool volume_control() const { return !volume_gains_.empty(); }
    bool mutes_every_path() const { return mutes_every_path_; }

private:
    // Widget ids, the pin first.
    using Path = std::vector<int>;
    enum class Pins { DESCRIBED, ALL };

    void find_paths(Pins pins);
    bool extend(Path& path, std::map<int, int>& shortest_tried);
    void connect_path(const Path& path, int stream_tag, uint16_t format);
    void choose_volume_amplifier(const Path& path);

    int address_;
    uint32_t vendor_id_;
    std::optional<HDANode> function_group_;
    std::map<int, HDAWidget> widgets_;
    std::vector<Path> paths_;
    // The widgets that carry the volume, with the gain at which each plays at 0 dB.
    std::map<int, int> volume_gains_;
    bool mutes_every_path_ = true;
};
