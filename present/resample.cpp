// The stream's resampler (see resample.h). Owns its coefficient table and
// the input history; each output frame is two dot products over the taps,
// whose coefficients are interpolated between the two nearest phases.
#include "present/resample.h"
#include <cmath>
#include <cstring>
#include <vector>

namespace {
// Four lanes in one register where the host has them (GCC and Clang lower
// it to plain floats elsewhere); every lane does the same operations in the
// same order, so all builds give the same samples.
typedef float lanes __attribute__((vector_size(16)));

// Four floats into lanes (an out-parameter: a vector passed by value
// changes the calling convention on hosts without SSE).
void load(lanes* v, const float* p) { std::memcpy(v, p, sizeof *v); }

constexpr int kPhases = 128;
constexpr int kMaxBlock = 4096;     // input frames a call
constexpr double kBeta = 7.3;       // Kaiser window: about 75 dB down in the stop band
constexpr double kCutoff = 0.479;   // of the lower rate: flat to 0.375, 60 dB down by 0.58

double bessel_i0(double x) {
    double sum = 1, term = 1;
    for (int k = 1; k < 40; ++k) {
        term *= (x / (2 * k)) * (x / (2 * k));
        sum += term;
    }
    return sum;
}
}  // namespace

struct stereo_resampler {
    int taps = 0;                  // a multiple of 4
    std::vector<float> coef;       // (kPhases + 1) rows of taps
    std::vector<float> slope;      // kPhases + 1 rows: the next row minus this one (the last 0)
    std::vector<float> left, right;   // history and the frames not yet used
    int have = 0;                  // frames in left / right
    uint32_t step_whole = 0, step_rest = 0, den = 0;   // in / out = whole + rest / den input frames
    uint32_t rest = 0;             // where the next output lies past frame 0, in 1 / den
    double phase_scale = 0;        // kPhases / den
};

stereo_resampler* resampler_create(uint32_t in_num, uint32_t in_den, uint32_t out_rate) {
    if (in_num == 0 || in_den == 0 || out_rate == 0) return nullptr;
    const double in_rate = static_cast<double>(in_num) / in_den;
    if (in_rate > 8.0 * out_rate || out_rate > 8.0 * in_rate) return nullptr;
    const uint64_t den = static_cast<uint64_t>(in_den) * out_rate;
    if (den > 0xFFFFFFFFull) return nullptr;
    auto* r = new stereo_resampler;
    r->den = static_cast<uint32_t>(den);
    r->step_whole = static_cast<uint32_t>(in_num / den);
    r->step_rest = static_cast<uint32_t>(in_num % den);
    r->phase_scale = static_cast<double>(kPhases) / static_cast<double>(den);
    // Downsampling stretches the kernel over more input frames: the width
    // of the transition band keeps its share of the output rate.
    const double stretch = in_rate > out_rate ? in_rate / out_rate : 1.0;
    r->taps = 4 * static_cast<int>(std::ceil(6 * stretch * 0.9));
    const int taps = r->taps;
    const double fc = kCutoff * (in_rate < out_rate ? in_rate : out_rate) / in_rate;   // cycles per input frame
    r->coef.assign(static_cast<size_t>(kPhases + 1) * taps, 0.0f);
    r->slope.assign(static_cast<size_t>(kPhases + 1) * taps, 0.0f);
    const double half = taps / 2.0;
    const double i0_beta = bessel_i0(kBeta);
    for (int p = 0; p <= kPhases; ++p) {
        // Tap k is input frame base + k; the output lies at base + taps/2 - 1 + p / kPhases.
        std::vector<double> row(taps);
        double sum = 0;
        for (int k = 0; k < taps; ++k) {
            const double d = static_cast<double>(p) / kPhases + half - 1 - k;
            const double x = 2 * fc * d;
            const double sinc = d == 0 ? 1.0 : std::sin(M_PI * x) / (M_PI * x);
            const double w = d / half;
            const double window = std::fabs(w) >= 1 ? 0.0 : bessel_i0(kBeta * std::sqrt(1 - w * w)) / i0_beta;
            row[k] = sinc * window;
            sum += row[k];
        }
        for (int k = 0; k < taps; ++k) r->coef[static_cast<size_t>(p) * taps + k] = static_cast<float>(row[k] / sum);
    }
    for (int p = 0; p < kPhases; ++p)
        for (int k = 0; k < taps; ++k)
            r->slope[static_cast<size_t>(p) * taps + k] =
                r->coef[static_cast<size_t>(p + 1) * taps + k] - r->coef[static_cast<size_t>(p) * taps + k];
    // What stays between calls is under taps + one step (at most 8 frames).
    r->left.assign(static_cast<size_t>(taps + 8 + kMaxBlock), 0.0f);
    r->right.assign(static_cast<size_t>(taps + 8 + kMaxBlock), 0.0f);
    r->have = taps / 2 - 1;   // silence before the first frame
    return r;
}

void resampler_destroy(stereo_resampler* r) { delete r; }

int resampler_process(stereo_resampler* r, const float* in, int n, float* out, int out_capacity) {
    if (n > kMaxBlock) n = kMaxBlock;
    if (n < 0) n = 0;
    float* L = r->left.data();
    float* R = r->right.data();
    for (int i = 0; i < n; ++i) {
        L[r->have + i] = in[2 * i];
        R[r->have + i] = in[2 * i + 1];
    }
    r->have += n;
    const int taps = r->taps;
    int base = 0, made = 0;
    while (base + taps <= r->have) {
        // The phase and the way to the next one (a product, not a division:
        // the last phase's row ends the table, so rounding up to it is safe).
        const double at = r->rest * r->phase_scale;
        const uint32_t phase = static_cast<uint32_t>(at);
        const float frac = static_cast<float>(at - phase);
        const float* c = &r->coef[static_cast<size_t>(phase) * taps];
        const float* s = &r->slope[static_cast<size_t>(phase) * taps];
        const float* l = L + base;
        const float* rr = R + base;
        lanes al = {0, 0, 0, 0}, ar = {0, 0, 0, 0};
        const lanes f = {frac, frac, frac, frac};
        for (int k = 0; k < taps; k += 4) {
            lanes c4, s4, l4, r4;
            load(&c4, c + k);
            load(&s4, s + k);
            load(&l4, l + k);
            load(&r4, rr + k);
            const lanes w = c4 + f * s4;
            al += w * l4;
            ar += w * r4;
        }
        if (made < out_capacity) {
            out[2 * made] = (al[0] + al[2]) + (al[1] + al[3]);
            out[2 * made + 1] = (ar[0] + ar[2]) + (ar[1] + ar[3]);
            ++made;
        }
        base += static_cast<int>(r->step_whole);
        r->rest += r->step_rest;
        if (r->rest >= r->den) {
            r->rest -= r->den;
            ++base;
        }
    }
    // Keep what the next outputs need.
    if (base > r->have) base = r->have;
    r->have -= base;
    std::memmove(L, L + base, static_cast<size_t>(r->have) * sizeof(float));
    std::memmove(R, R + base, static_cast<size_t>(r->have) * sizeof(float));
    return made;
}
