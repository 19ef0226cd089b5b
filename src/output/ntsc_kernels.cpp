#include "output/ntsc_kernels.h"

#include <cmath>

namespace {

// How a kind of cable treats the signal. All zero is the composite cable; -1 switches an effect off.
struct NtscParameters {
    double kernel_rolloff;  // sharpens the luma
    double kernel_cutoff;   // widens its band
    double chroma_to_luma;  // dots along coloured edges
    double luma_to_chroma;  // colour fringes along bright edges
    double chroma_blur;
};

constexpr std::array<NtscParameters, 3> ntsc_presets{{
    {0, 0, 0, 0, 0},         // NTSC_COMPOSITE
    {0.2, 0.2, -1, -1, 0},   // NTSC_SVIDEO
    {0.2, 0.7, -1, -1, -1},  // NTSC_RGB
}};

// The television's two low-pass filters, over samples of the signal: four to a cycle of the subcarrier.
constexpr int TAPS = 33;
constexpr int CENTRE_TAP = TAPS / 2;
using Taps = std::array<float, TAPS>;

// Scales every `stride`-th tap from `first` so that they sum to one.
void normalise(Taps& taps, int first, int stride) {
    float sum = 0;
    for (int j = first; j < TAPS; j += stride) sum += taps[j];
    for (int j = first; j < TAPS; j += stride) taps[j] /= sum;
}

// A sum of 32 harmonics, each `rolloff` times the one before, in closed form and under a Blackman window.
Taps luma_taps(const NtscParameters& preset) {
    constexpr int HARMONICS = 32;
    const float rolloff = 1 + static_cast<float>(preset.kernel_rolloff) * 0.032F;
    const auto last = static_cast<float>(std::pow(double{rolloff}, HARMONICS));
    const float cutoff = static_cast<float>(preset.kernel_cutoff) + 1;
    const float step = 0.019634955F * (cutoff * cutoff + 1);
    const bool centre_is_singular = last >= 0.981F && last <= 1.056F;  // the closed form nears 0 / 0

    Taps taps;
    for (int j = 0; j < TAPS; j++) {
        const float angle = static_cast<float>(j - CENTRE_TAP) * step;
        const float first = rolloff * std::cos(angle);
        const float sum = 1 - first - last * std::cos(HARMONICS * angle)
                          + last * rolloff * std::cos((HARMONICS - 1) * angle);
        taps[j] = j == CENTRE_TAP && centre_is_singular ? HARMONICS
                                                        : sum / (1 - 2 * first + rolloff * rolloff) - 0.5F;

        const float window_angle = 0.19634955F * static_cast<float>(j);
        taps[j] *= 0.42F - 0.5F * std::cos(window_angle) + 0.08F * std::cos(2 * window_angle);
    }
    normalise(taps, 0, 1);
    return taps;
}

// A Gaussian. Its even and its odd taps fall on the samples of I and of Q.
Taps chroma_taps(const NtscParameters& preset) {
    auto blur = static_cast<float>(preset.chroma_blur);
    if (blur < 0) blur = std::pow(blur, 8.0F) * -46.153847F;
    const float falloff = -0.03125F + 0.0203125F * blur;

    Taps taps;
    for (int j = 0; j < TAPS; j++)
        taps[j] = std::exp(static_cast<float>((j - CENTRE_TAP) * (j - CENTRE_TAP)) * falloff);
    normalise(taps, 0, 2);
    normalise(taps, 1, 2);
    return taps;
}

// Eight samples become seven outputs, so each output of a chunk has the filters at a shift of its own:
// the chroma taps, then the luma taps.
constexpr int FILTER_SIZE = 2 * TAPS;
using ShiftedFilters = std::array<float, CHUNK_OUTPUTS * FILTER_SIZE>;

ShiftedFilters ntsc_build_kernels(const NtscParameters& preset) {
    const Taps chroma = chroma_taps(preset);
    const Taps luma = luma_taps(preset);
    ShiftedFilters filters;
    for (int output = 0; output < CHUNK_OUTPUTS; output++) {
        const float weight = 1 - 0.125F * static_cast<float>(output + 1);
        float carry = 0;
        for (int j = 0; j < FILTER_SIZE; j++) {
            const float tap = j < TAPS ? chroma[j] : luma[j - TAPS];
            filters[output * FILTER_SIZE + j] = tap * weight + carry;
            carry = tap - tap * weight;
        }
    }
    return filters;
}

// Where a screen pixel lies among the samples, by its place in the chunk.
struct Alignment {
    int first_tap;               // in ShiftedFilters
    float sign;                  // of the subcarrier
    std::array<float, 4> cover;  // how much of four samples the pixel covers
    int first_output;            // the first of the chunk that it reaches
};

constexpr std::array<Alignment, CHUNK_INPUTS> ALIGNMENTS{{
    {353, +1, {1, 1, 0.6667F, 0}, 0},
    {22, -1, {0.3333F, 1, 1, 0.3333F}, 2},
    {154, +1, {0, 0.6667F, 1, 1}, 4},
}};

// A pixel reaches fourteen outputs. What it adds to them is a PackedColour less PACKED_BLACK.
using Response = std::array<PackedColour, 2 * CHUNK_OUTPUTS>;
using Responses = std::array<Response, CHUNK_INPUTS>;

// Puts one pixel on the subcarrier, and takes it apart again as imperfectly as the television does.
Response respond(const NtscParameters& preset, const ShiftedFilters& filters, const Decoder& decoder,
                 Yiq colour, const Alignment& place) {
    const auto& cover = place.cover;
    const float fringe = colour.y * static_cast<float>(preset.luma_to_chroma + 1) * place.sign;
    const float dots = static_cast<float>(preset.chroma_to_luma + 1) * place.sign;
    const std::array chroma{(colour.i + fringe) * cover[0], (colour.q + fringe) * cover[1],
                            (colour.i - fringe) * cover[2], (colour.q - fringe) * cover[3]};
    const std::array luma{(colour.y + colour.i * dots) * cover[0], (colour.y + colour.q * dots) * cover[1],
                          (colour.y - colour.i * dots) * cover[2], (colour.y - colour.q * dots) * cover[3]};

    Response response;
    int position = place.first_tap;
    for (PackedColour& output : response) {
        const float* c = &filters[position];
        const float* l = &filters[position + TAPS];
        const float y = l[0] * luma[0] + l[1] * luma[1] + l[2] * luma[2] + l[3] * luma[3];
        output = decoder.decode({y + LUMA_BLACK, c[0] * chroma[0] + c[2] * chroma[2],
                                 c[1] * chroma[1] + c[3] * chroma[3]})
                 - PACKED_BLACK;

        // On to the next shift and one sample back; after the last shift, to the first and two samples back.
        constexpr int LAST_SHIFT = (CHUNK_OUTPUTS - 1) * FILTER_SIZE;
        position += position < LAST_SHIFT ? FILTER_SIZE - 1 : -LAST_SHIFT - 2;
    }
    return response;
}

// From one line to the next the colour turns back by 120 degrees, and the decoder forward.
std::array<Responses, BURST_PHASES> respond_to_bursts(const NtscParameters& preset,
                                                      const ShiftedFilters& filters, Decoder decoder,
                                                      Yiq colour) {
    constexpr float SINE = 0.866025F;
    constexpr float COSINE = -0.5F;
    colour.y -= LUMA_BLACK;
    std::array<Responses, BURST_PHASES> bursts;
    for (Responses& responses : bursts) {
        for (int place = 0; place < CHUNK_INPUTS; place++) {
            responses[place] = respond(preset, filters, decoder, colour, ALIGNMENTS[place]);
        }
        colour = {colour.y, COSINE * colour.i + SINE * colour.q, -SINE * colour.i + COSINE * colour.q};
        decoder = {decoder.matrix, COSINE * decoder.sine - SINE * decoder.cosine,
                   SINE * decoder.sine + COSINE * decoder.cosine};
    }
    return bursts;
}

// The console alternates between two burst phases from frame to frame. The eye sees their mean, which is
// drawn so that the picture stands still.
Responses merge(Responses one, const Responses& other) {
    for (int place = 0; place < CHUNK_INPUTS; place++) {
        for (size_t n = 0; n < one[place].size(); n++) {
            const PackedColour a = one[place][n] + PACKED_BLACK;
            const PackedColour b = other[place][n] + PACKED_BLACK;
            one[place][n] = ((a + b - ((a ^ b) & PACKED_ONES)) >> 1) - PACKED_BLACK;
        }
    }
    return one;
}

// Shares the rounding error out, so that the six words of each output add up to `flat` on a flat area.
// This also puts PACKED_BLACK back into the sum.
void correct(Responses& responses, PackedColour flat) {
    constexpr PackedColour QUARTER_MASK = 255 * PACKED_ONES;
    auto& [first, second, third] = responses;
    for (int n = 0; n < CHUNK_OUTPUTS; n++) {
        const PackedColour error = flat - first[n] - second[(n + 12) % 14] - third[(n + 10) % 14]
                                   - first[n + 7] - second[n + 5] - third[n + 3];
        const PackedColour quarter = ((error + 2 * PACKED_ONES) >> 2 & QUARTER_MASK) - PACKED_BLACK / 4;
        first[n + 7] += quarter;
        second[n + 5] += quarter;
        third[n + 3] += quarter;
        first[n] += error - 3 * quarter;
    }
}

NtscKernel cut_into_chunks(const Response& response, int first_output) {
    NtscKernel kernel{};
    int output = first_output;
    for (const PackedColour word : response) {
        kernel[output / CHUNK_OUTPUTS][output % CHUNK_OUTPUTS] = word;
        output++;
    }
    return kernel;
}

}  // namespace

void ntsc_build_tables(NtscFormat format, const SignalPalette& palette, std::span<NtscKernels> table) {
    const NtscParameters& preset = ntsc_presets[format];
    const ShiftedFilters filters = ntsc_build_kernels(preset);
    for (int value = 0; value < PALETTE_SIZE; value++) {
        const Yiq colour = palette.colours[value];
        const auto bursts = respond_to_bursts(preset, filters, palette.decoder, colour);
        for (int burst = 0; burst < BURST_PHASES; burst++) {
            Responses responses = merge(bursts[burst], bursts[(burst + 1) % BURST_PHASES]);
            correct(responses, palette.decoder.decode(colour));
            for (int place = 0; place < CHUNK_INPUTS; place++) {
                table[burst][value][place] =
                    cut_into_chunks(responses[place], ALIGNMENTS[place].first_output);
            }
        }
    }
}
