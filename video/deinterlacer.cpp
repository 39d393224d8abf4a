/*
 * Rebuilds the missing lines of interlaced pictures from the lines around them in space and time.
 * Create allocates three reference pictures and the output buffers; Process then copies each input
 * into the newest reference and filters the middle one, so the output runs one picture behind the
 * input and the first call yields an empty Picture. FilterPlane decides line by line whether to
 * copy or to filter, and FilterLine does the filtering, eight pixels at a time where SSE2 exists.
 * Returned planes point into the object's own buffers, so a later Process call overwrites them.
 */
#include "video/deinterlacer.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace video {
namespace {

// Lines left free above each reference plane. Create adds 6 lines to the height for this, which
// still leaves 3 once the chroma height is halved.
constexpr int kMarginLines = 3;

inline int Abs(int v) {
    return v < 0 ? -v : v;
}

void CopyLines(uint8_t* dst, int dstStride, const uint8_t* src, int srcStride, int bytes, int lines) {
    for (int y = 0; y < lines; ++y)
        std::memcpy(dst + static_cast<ptrdiff_t>(y) * dstStride, src + static_cast<ptrdiff_t>(y) * srcStride,
                    static_cast<size_t>(bytes));
}

// A directional check at offset j: the score of the edge through (−1, j) and (+1, −j).
inline int DirectionScore(const uint8_t* up, const uint8_t* down, int j) {
    return Abs(up[j - 1] - down[-j - 1]) + Abs(up[j] - down[-j]) + Abs(up[j + 1] - down[-j + 1]);
}

// One rebuilt pixel: the scalar form every wider one must equal.
inline uint8_t FilterPixel(const uint8_t* prev, const uint8_t* cur, const uint8_t* next, const uint8_t* first,
                           const uint8_t* second, int x, int above, int below) {
    const uint8_t* up = cur + above + x;
    const uint8_t* down = cur + below + x;
    const int c = up[0];
    const int e = down[0];
    // d is the guess from time alone, the mean of this line in two neighbouring fields. diff, the
    // largest of the three change measures, says how far the result may stray from it: the more
    // movement, the more the spatial guess counts.
    const int d = (first[x] + second[x]) >> 1;
    const int t0 = Abs(first[x] - second[x]);
    const int t1 = (Abs(prev[above + x] - c) + Abs(prev[below + x] - e)) >> 1;
    const int t2 = (Abs(next[above + x] - c) + Abs(next[below + x] - e)) >> 1;
    const int diff = std::max({t0 >> 1, t1, t2});

    int pred = (c + e) >> 1;
    // The bias of 1 favours the vertical guess on near ties. If the vertical differences add up to
    // 10, the score is 9 and a slanted edge must reach 8 or less.
    int score = Abs(up[-1] - down[-1]) + Abs(c - e) + Abs(up[1] - down[1]) - 1;
    for (int sign : {-1, 1}) {
        const int s1 = DirectionScore(up, down, sign);
        if (s1 < score) {
            score = s1;
            pred = (up[sign] + down[-sign]) >> 1;
            // The steeper offset is tried just when the nearer one on the same side has won. It
            // reaches three pixels to either side of x, so lines need readable bytes there.
            const int s2 = DirectionScore(up, down, 2 * sign);
            if (s2 < score) {
                score = s2;
                pred = (up[2 * sign] + down[-2 * sign]) >> 1;
            }
        }
    }
    // With first 100, second 110 and still neighbours, d is 105 and diff is 5, so a guess of 130
    // becomes 110. The result always fits a byte: pred and d are both within 0 to 255, and
    // clamping can move pred no further than towards d.
    return static_cast<uint8_t>(std::clamp(pred, d - diff, d + diff));
}

#if defined(__SSE2__)
// Eight pixels at once in 16-bit lanes, each lane doing what FilterPixel does: the branches become
// masks, taken in the same order.
struct Lanes {
    static __m128i Load(const uint8_t* p) {
        return _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)), _mm_setzero_si128());
    }
    static __m128i AbsDiff(__m128i a, __m128i b) {
        // One of the two differences is never negative, so the larger is the absolute value.
        // Widened bytes cannot overflow a signed 16-bit lane.
        return _mm_max_epi16(_mm_sub_epi16(a, b), _mm_sub_epi16(b, a));
    }
    static __m128i Select(__m128i mask, __m128i yes, __m128i no) {
        return _mm_or_si128(_mm_and_si128(mask, yes), _mm_andnot_si128(mask, no));
    }
};

// Returns the index of the first pixel not done, which leaves the last width % 8 pixels to the
// caller.
int FilterEight(uint8_t* dst, const uint8_t* prev, const uint8_t* cur, const uint8_t* next,
                const uint8_t* first, const uint8_t* second, int width, int above, int below) {
    int x = 0;
    for (; x + 8 <= width; x += 8) {
        const uint8_t* up = cur + above + x;
        const uint8_t* down = cur + below + x;
        // The offsets run from -3 to 3 because score(j) reads one pixel either side of j, and j
        // goes from -2 to 2.
        __m128i u[7], w[7];  // u[k + 3] = up[k], w[k + 3] = down[k]
        for (int k = 0; k < 7; ++k) {
            u[k] = Lanes::Load(up + k - 3);
            w[k] = Lanes::Load(down + k - 3);
        }
        const __m128i c = u[3];
        const __m128i e = w[3];
        const __m128i a = Lanes::Load(first + x);
        const __m128i b = Lanes::Load(second + x);
        const __m128i d = _mm_srai_epi16(_mm_add_epi16(a, b), 1);
        const __m128i t0 = _mm_srai_epi16(Lanes::AbsDiff(a, b), 1);
        const __m128i t1 = _mm_srai_epi16(_mm_add_epi16(Lanes::AbsDiff(Lanes::Load(prev + above + x), c),
                                                        Lanes::AbsDiff(Lanes::Load(prev + below + x), e)),
                                          1);
        const __m128i t2 = _mm_srai_epi16(_mm_add_epi16(Lanes::AbsDiff(Lanes::Load(next + above + x), c),
                                                        Lanes::AbsDiff(Lanes::Load(next + below + x), e)),
                                          1);
        const __m128i diff = _mm_max_epi16(t0, _mm_max_epi16(t1, t2));

        // The score of the edge through up[j] and down[-j], and its prediction.
        const auto score = [&](int j) {
            return _mm_add_epi16(
                _mm_add_epi16(Lanes::AbsDiff(u[j + 2], w[-j + 2]), Lanes::AbsDiff(u[j + 3], w[-j + 3])),
                Lanes::AbsDiff(u[j + 4], w[-j + 4]));
        };
        const auto predict = [&](int j) { return _mm_srai_epi16(_mm_add_epi16(u[j + 3], w[-j + 3]), 1); };
        __m128i pred = predict(0);
        __m128i best = _mm_sub_epi16(score(0), _mm_set1_epi16(1));
        for (int sign : {-1, 1}) {
            const __m128i s1 = score(sign);
            const __m128i better1 = _mm_cmplt_epi16(s1, best);
            best = Lanes::Select(better1, s1, best);
            pred = Lanes::Select(better1, predict(sign), pred);
            const __m128i s2 = score(2 * sign);
            // Masking with better1 stands for the nested if in FilterPixel. Without it, a lane
            // whose nearer offset lost could still take the farther one, and its pixel would
            // differ from the scalar result.
            const __m128i better2 = _mm_and_si128(better1, _mm_cmplt_epi16(s2, best));
            best = Lanes::Select(better2, s2, best);
            pred = Lanes::Select(better2, predict(2 * sign), pred);
        }
        pred = _mm_min_epi16(_mm_max_epi16(pred, _mm_sub_epi16(d, diff)), _mm_add_epi16(d, diff));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(dst + x), _mm_packus_epi16(pred, pred));
    }
    return x;
}
#endif

}  // namespace

void FilterLine(uint8_t* dst, const uint8_t* prev, const uint8_t* cur, const uint8_t* next, int width,
                int above, int below, int lineParity) {
    // Picks the two pictures whose fields lie on either side in time of the line being rebuilt:
    // prev and cur for parity 1, cur and next for parity 0.
    const uint8_t* first = lineParity ? prev : cur;
    const uint8_t* second = lineParity ? cur : next;
    int x = 0;
#if defined(__SSE2__)
    x = FilterEight(dst, prev, cur, next, first, second, width, above, below);
#endif
    // Finishes what the wide loop left: a width of 20 has 16 pixels done there and 4 here. Without
    // SSE2 it does the whole line.
    for (; x < width; ++x)
        dst[x] = FilterPixel(prev, cur, next, first, second, x, above, below);
}

std::unique_ptr<Deinterlacer> Deinterlacer::Create(int width, int height) {
    // The product is formed in 64 bits, so the comparison itself does not overflow for large
    // sizes.
    if (width <= 0 || height <= 0 ||
        static_cast<int64_t>(width + 128) * (height + 128) >= (int64_t{1} << 29) - 1)
        return nullptr;
    std::unique_ptr<Deinterlacer> context(new (std::nothrow) Deinterlacer);
    if (!context) return nullptr;
    try {
        for (int i = 0; i < 3; ++i) {
            const int shift = i ? 1 : 0;
            context->planeWidth_[i] = width >> shift;
            context->planeHeight_[i] = height >> shift;
        }
        // Strides are rounded up to 32 so that the halved chroma stride is a multiple of 16: a
        // width of 100 gives 128 and 64.
        const int lumaStride = (width + 31) & ~31;
        const int paddedHeight = (height + 6 + 31) & ~31;
        for (int i = 0; i < 3; ++i) {
            const int shift = i ? 1 : 0;
            context->refStride_[i] = lumaStride >> shift;
            for (int r = 0; r < 3; ++r) {
                auto& storage = context->planeStorage_[r * 3 + i];
                storage.assign(static_cast<size_t>(context->refStride_[i]) * (paddedHeight >> shift), 0);
                // Taken after assign, which may move the storage. The vector must not be resized
                // later, or this pointer would dangle.
                context->reference_[r][i] = storage.data() + kMarginLines * context->refStride_[i];
            }
        }
        const size_t outputSize = static_cast<size_t>(width) * height +
                                  static_cast<size_t>((width + 1) >> 1) * ((height + 1) >> 1) * 2;
        // The padding covers the groups of pixels a converter reads past a line.
        for (auto& buffer : context->outputBuffer_)
            buffer.assign(outputSize + kReadPadding, 0);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    return context;
}

void Deinterlacer::StoreReference(const Picture& source) {
    for (int i = 0; i < 3; ++i) {
        // Rotates pointers, not pixels, with slot 3 holding the oldest buffer for a moment. That
        // buffer becomes slot 2 and takes the new picture, leaving slots 0, 1 and 2 as previous,
        // current and next.
        reference_[3][i] = reference_[0][i];
        reference_[0][i] = reference_[1][i];
        reference_[1][i] = reference_[2][i];
        reference_[2][i] = reference_[3][i];
        CopyLines(reference_[2][i], refStride_[i], source.plane[i], source.stride[i], planeWidth_[i],
                  planeHeight_[i]);
    }
}

int Deinterlacer::Process(const Picture& source, Picture* result, int pixelFormat, int width, int height) {
    source_ = source;
    StoreReference(source);
    if (!started_) {
        started_ = 1;
        // The first picture is also its own predecessor, so the first output
        // has a real previous picture.
        for (int i = 0; i < 3; ++i)
            CopyLines(reference_[1][i], refStride_[i], reference_[2][i], refStride_[i], planeWidth_[i],
                      planeHeight_[i]);
        *result = Picture{};
        // Nothing can be filtered yet, as the picture that follows is not known. The second call
        // moves the copy to slot 0 and the first picture to slot 1, and filters that one.
        result_ = *result;
        return 1;
    }
    for (int pass = 0; pass <= (mode_ & 1); ++pass) {
        // Pass 1 runs when bit 0 of mode_ is set; it has its own buffer and rebuilds the lines of
        // the other parity.
        uint8_t* out = outputBuffer_[pass == 1 ? 1 : 0].data();
        const int w = planeWidth_[0];
        const int h = planeHeight_[0];
        Picture laid;
        laid.plane[0] = out;
        laid.stride[0] = w;
        laid.plane[1] = out + static_cast<size_t>(w) * h;
        laid.stride[1] = w / 2;
        // The planes are packed without padding: for 6 x 4 they start at 0, 24 and 24 + 4 * 3 / 2
        // = 30.
        laid.plane[2] = laid.plane[1] + static_cast<size_t>(h) * (w / 2) / 2;
        laid.stride[2] = w / 2;
        FilterPicture(laid, pass, 1);
        *result = laid;
    }
    result_ = *result;
    return 1;
}

void Deinterlacer::FilterPicture(const Picture& result, int parity, int topFieldFirst) const {
    for (int i = 0; i < 3; ++i)
        FilterPlane(i, result.plane[i], result.stride[i], parity, topFieldFirst);
}

void Deinterlacer::FilterPlane(int plane, uint8_t* dst, int dstStride, int parity, int topFieldFirst) const {
    const int w = planeWidth_[plane];
    const int h = planeHeight_[plane];
    const int s = refStride_[plane];
    const uint8_t* prev = reference_[0][plane];
    const uint8_t* cur = reference_[1][plane];
    const uint8_t* next = reference_[2][plane];
    auto curLine = [&](int y) { return cur + static_cast<ptrdiff_t>(y) * s; };
    for (int y = 0; y < h; ++y) {
        uint8_t* out = dst + static_cast<ptrdiff_t>(y) * dstStride;
        int from = y;  // the cur line copied, or -1 for a filtered line
        if ((y & 1) != (parity & 1)) {
            if (y == 0 || y == 1)
                from = y == 0 ? std::min(1, h - 1) : 0;
            else if (y == h - 2)
                from = h - 1;
            else if (y == h - 1)
                from = h - 2;
            else
                from = -1;
        }
        if (from >= 0) {
            std::memcpy(out, curLine(from), static_cast<size_t>(w));
            continue;
        }
        const ptrdiff_t offset = static_cast<ptrdiff_t>(y) * s;
        // Process passes topFieldFirst as 1, so pass 0 rebuilds from prev and cur, and pass 1 from
        // cur and next. One offset serves the three pictures because they share a stride.
        FilterLine(out, prev + offset, cur + offset, next + offset, w, -s, s, parity ^ topFieldFirst);
    }
}

}  // namespace video
