#include "lib/gfx/box_blur.h"

#include "lib/base/error.h"

namespace {

constexpr int PASSES = 3;

// The sums of the pixels under the box. 32 bits hold them for the longest run that a raster can have.
class RunningMean {
public:
    void add(Color pixel) {
        red_ += Gfx::red_of(pixel);
        green_ += Gfx::green_of(pixel);
        blue_ += Gfx::blue_of(pixel);
        ++count_;
    }

    void remove(Color pixel) {
        red_ -= Gfx::red_of(pixel);
        green_ -= Gfx::green_of(pixel);
        blue_ -= Gfx::blue_of(pixel);
        --count_;
    }

    Color mean() const { return red_ / count_ << 16 | green_ / count_ << 8 | blue_ / count_; }

private:
    uint32_t red_ = 0, green_ = 0, blue_ = 0, count_ = 0;
};

// Blurs one row or column, as long as `before`, which keeps its pixels while they are overwritten.
void blur_run(Color* run, int stride, int radius, std::span<Color> before) {
    const int count = count_of(before);
    radius = std::min(radius, count - 1);
    for (int i = 0; i < count; ++i)
        before[i] = run[i * stride];

    RunningMean box;
    for (int i = 0; i <= radius; ++i)
        box.add(before[i]);
    for (int i = 0; i < count; ++i) {
        run[i * stride] = (before[i] & Gfx::ALPHA_BITS) | box.mean();
        if (i >= radius)
            box.remove(before[i - radius]);
        if (i + radius + 1 < count)
            box.add(before[i + radius + 1]);
    }
}

} // namespace

void box_blur(Raster& raster, int radius) {
    BoxBlur blur(raster, radius);
    while (blur.step()) {
    }
}

BoxBlur::BoxBlur(Raster& raster, int radius) : raster_(raster), radius_(radius) {
    if (radius < 0)
        throw ArgumentError("negative blur radius {}", radius);
    if (raster.bounds().empty())
        pass_ = PASSES;
}

// Each pass blurs every row, then every column.
bool BoxBlur::step() {
    if (pass_ == PASSES)
        return false;
    const int runs = columns_ ? raster_.w() : raster_.h();
    before_.resize(columns_ ? raster_.h() : raster_.w());
    if (columns_)
        blur_run(raster_.at(at_, 0), raster_.w(), radius_, before_);
    else
        blur_run(raster_.at(0, at_), 1, radius_, before_);
    if (++at_ == runs) {
        at_ = 0;
        pass_ += columns_;
        columns_ = !columns_;
    }
    return pass_ < PASSES;
}

void BlurAside::put_in_place(std::span<Color> pixels, Size size) const {
    if (size == copy_.size() && pixels.size() == copy_.px().size())
        std::ranges::copy(copy_.px(), pixels.begin());
}
