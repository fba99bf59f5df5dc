#pragma once

#include "picture/PictureView.h"

#include <cstddef>
#include <cstdint>

// One pair of scratch buffers for the fits: the first holds the scaled
// intermediate, the second the result. Each holds a 3840 x 2160 picture.
struct ScalerBufferPair {
    std::uint8_t* first = nullptr;
    std::uint8_t* second = nullptr;
};

// Where a fitted picture lies in its target.
struct FitArea {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// The processor's image operations: the bilinear scaler, the letterbox and
// cover fits with their centred copies, the horizontal warp, the filter blend
// and the 4 x 4 colour transform.
class FrameOps {
public:
    static constexpr int kMaxScalerWidth = 3840;
    static constexpr int kMaxScalerHeight = 2160;
    static constexpr std::size_t kScalerBufferBytes = std::size_t(kMaxScalerWidth) * kMaxScalerHeight * 4;

    // Bilinear in 16.16 fixed point; neighbours outside the source take the
    // nearest edge pixel with an opaque alpha. Writes nothing when a size is 0.
    static void scale(const PictureView& src, const PictureView& dst);
    // The scaler uses the widest vectors the processor has, up to this many
    // bits (128, 256 or 512); every width gives the same pixels.
    static void limitVectorBits(int bits);

    // Both return a picture of the target size over one of the pair's
    // buffers, valid until the pair is used again; a null view when the
    // target does not fit the buffers.
    static PictureView letterboxFit(const std::uint8_t* src, int srcWidth, int srcHeight, int srcStride,
        int targetWidth, int targetHeight, const ScalerBufferPair& buffers);
    // The letterbox fit written straight into a picture of the target size,
    // which needs no intermediate.
    static void letterboxInto(const PictureView& source, const PictureView& target);
    // The first half of letterboxInto: paints the bars of the target (unless
    // told they are there already) and returns the part between them, which
    // the source is scaled into.
    static PictureView letterboxBars(const PictureView& source, const PictureView& target, bool paint);
    // A copy of the source's rows back to back into `copy` (`copyBytes`
    // bytes; the last row cut where it ends) and letterboxInto of the source
    // into `target`, its bars painted unless `paintBars` is false: the same
    // bytes as the two done apart. Where the fit halves the source (a
    // 1280 x 720 frame's preview), both come from one read of it.
    static void copyAndLetterbox(const PictureView& source, std::uint8_t* copy, std::size_t copyBytes,
        const PictureView& target, bool paintBars);
    // Whether copyAndLetterbox makes both from one read of the source: where
    // it does not, the copy and the fit cost what they cost done apart.
    static bool copyAndLetterboxShareARead(
        int srcWidth, int srcHeight, std::size_t copyBytes, int targetWidth, int targetHeight);
    // Where letterboxInto puts a source of this size: between the bars, or
    // the whole target when the shapes are the same.
    static FitArea letterboxArea(int srcWidth, int srcHeight, int targetWidth, int targetHeight);
    static PictureView coverFit(const std::uint8_t* src, int srcWidth, int srcHeight, int srcStride, int targetWidth,
        int targetHeight, const ScalerBufferPair& buffers);

    // n rows into a picture of m rows (m <= n), dropping the odd row at the far end.
    static void centredRowCopy(const PictureView& src, const PictureView& dst);
    // The middle dst.width pixels of every row.
    static void centredColumnCopy(const PictureView& src, const PictureView& dst);
    // A band of b rows into the middle of a picture of m rows (b <= m).
    static void centredRowPaste(const PictureView& band, const PictureView& dst);
    // Narrower rows into the middle of every row of dst.
    static void centredColumnPaste(const PictureView& src, const PictureView& dst);

    static void fillOpaqueBlack(const PictureView& dst);

    // Squeezes (k > 0) or widens (k < 0) the middle columns, in place.
    static void horizontalWarp(const PictureView& picture, float k);

    // Soft light of the frame with itself, then overlay of the pendant, both
    // at 30 %; in place on the frame. Both pictures have the same size.
    static void filterBlend(const PictureView& frame, const PictureView& pendant);

    static void colourTransform(const float matrix[4][4], const float vector[4], float result[4]);
};
