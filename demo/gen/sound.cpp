/*
 * Builds two stereo sounds sample by sample as doubles and returns each as a complete wave file in
 * memory. Both synths fill a fixed-length Stereo buffer, add the reverb to it in place and then
 * hand it to toWave. The order matters, since toWave scales by the loudest sample and so must see
 * the finished mix. Levels inside the synths are therefore only relative, and the fixed noise seed
 * makes each call repeat the same noise.
 */
#include "sound.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/files/byte_order.h"

namespace demo {

namespace {

using platform::putLe16;
using platform::putLe32;

constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979323846;

// Both sides must keep the same length, because size() reads only the left one.
struct Stereo {
    std::vector<double> l, r;
    explicit Stereo(size_t n) : l(n, 0.0), r(n, 0.0) {}
    size_t size() const { return l.size(); }
};

// A plain Schroeder reverb: four combs into two all-passes per side, the right side slightly detuned.
void addReverb(Stereo& s, double wet, double feedback) {
    auto side = [&](const std::vector<double>& in, int spread) {
        std::vector<double> out(in.size(), 0.0);
        const std::array<int, 4> combs = {1557, 1617, 1491, 1422};
        for (int d0 : combs) {
            size_t d = size_t(d0 + spread);
            std::vector<double> buf(d, 0.0);
            double damp = 0;
            for (size_t i = 0; i < in.size(); ++i) {
                // The slot holds what was stored d samples earlier, about 35 ms for 1557, and must
                // be read before it is overwritten.
                double y = buf[i % d];
                damp = y * 0.7 + damp * 0.3;  // a little damping keeps the tail from ringing metallic
                // The damping passes low frequencies at full level, so feedback must stay below 1
                // for the echoes to die away.
                buf[i % d] = in[i] + damp * feedback;
                out[i] += y * 0.25;
            }
        }
        for (int d0 : {225, 556}) {
            size_t d = size_t(d0 + spread / 2);
            std::vector<double> buf(d, 0.0);
            for (size_t i = 0; i < out.size(); ++i) {
                double b = buf[i % d];
                double x = out[i];
                buf[i % d] = x + b * 0.5;
                out[i] = b - x * 0.5;
            }
        }
        return out;
    };
    // The right side's combs are 23 samples longer and its all-passes 11, so equal input still
    // gives the two sides different tails.
    std::vector<double> wl = side(s.l, 0), wr = side(s.r, 23);
    for (size_t i = 0; i < s.size(); ++i) {
        s.l[i] = s.l[i] * (1 - wet) + wl[i] * wet;
        s.r[i] = s.r[i] * (1 - wet) + wr[i] * wet;
    }
}

std::vector<uint8_t> toWave(Stereo& s, double peak, double fadeSeconds) {
    // The tiny floor keeps silence from dividing by zero. One gain serves both sides, which
    // preserves their balance.
    double m = 1e-9;
    for (size_t i = 0; i < s.size(); ++i) m = std::max({m, std::abs(s.l[i]), std::abs(s.r[i])});
    size_t fade = size_t(fadeSeconds * kRate);
    std::vector<uint8_t> out;
    uint32_t dataBytes = uint32_t(s.size() * 4);
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size leaves out the first 8 bytes of the 44-byte header, hence 36.
    putLe32(out, 36 + dataBytes);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    putLe32(out, 16);
    putLe16(out, 1);  // PCM
    putLe16(out, 2);
    putLe32(out, kRate);
    putLe32(out, kRate * 4);
    putLe16(out, 4);
    putLe16(out, 16);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    putLe32(out, dataBytes);
    for (size_t i = 0; i < s.size(); ++i) {
        double g = peak / m;
        // Ramps the end down: 0.05 s is 2205 samples, and the last one keeps 1/2205 of its level.
        // A fade of zero skips the division.
        if (fade && i + fade > s.size()) g *= double(s.size() - i) / double(fade);
        for (double v : {s.l[i], s.r[i]}) {
            int q = int(std::lround(std::clamp(v * g, -1.0, 1.0) * 32767.0));
            putLe16(out, uint16_t(int16_t(q)));
        }
    }
    return out;
}

// A xorshift generator: the state must not be zero, or it would stay zero. Results lie strictly
// between -1 and 1.
struct Noise {
    uint32_t state = 0x2545F491u;
    double next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return double(state) / 2147483648.0 - 1.0;
    }
};

}  // namespace

std::vector<uint8_t> synthSpon() {
    Stereo s(size_t(0.4 * kRate));
    Noise noise;
    double phase1 = 0, phase2 = 0, lp = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        double t = double(i) / kRate;
        // A bubble-like tone that leaps down from a bright start, like a cork leaving a bottle.
        double f = 440 + 980 * std::exp(-t / 0.011);
        // The pitch slides from 1420 Hz towards 440 Hz, so the phase is summed step by step;
        // multiplying the current f by t would bend the sweep.
        phase1 += 2 * kPi * f / kRate;
        phase2 += 2 * kPi * f * 2.01 / kRate;
        double attack = 1 - std::exp(-t / 0.0012);
        double body = std::sin(phase1) * std::exp(-t / 0.065) + 0.3 * std::sin(phase2) * std::exp(-t / 0.025);
        // The click of the pop itself.
        lp += (noise.next() - lp) * 0.35;
        double click = t < 0.006 ? lp * (1 - t / 0.006) * 0.8 : 0;
        double v = attack * body * 0.8 + click;
        s.l[i] = v;
        s.r[i] = v;
    }
    addReverb(s, 0.18, 0.55);
    return toWave(s, 0.85, 0.05);
}

std::vector<uint8_t> synthGaan() {
    Stereo s(size_t(2.7 * kRate));
    Noise noise;
    // A low, dissonant cluster struck hard, as on a piano's bass strings, with a gong's shimmer over it.
    const std::array<double, 5> cluster = {65.41, 92.50, 130.81, 138.59, 196.00};
    const std::array<double, 5> pans = {0.5, 0.35, 0.6, 0.45, 0.65};
    for (size_t n = 0; n < cluster.size(); ++n) {
        double f0 = cluster[n];
        for (int k = 1; k <= 14; ++k) {
            // Stretches the upper partials as a stiff string does: for 65.41 Hz the 14th lands
            // near 951 Hz instead of 916 Hz.
            double fk = k * f0 * std::sqrt(1 + 0.0004 * k * k);
            if (fk > 9000) break;
            double amp = 1.0 / std::pow(k, 1.05) * (k == 1 ? 0.8 : 1.0);
            // Higher partials die sooner: the time constant is 1.64 s for the first and 0.49 s for
            // the 14th.
            double tau = 2.0 / (1 + 0.22 * k);
            double detune = 1 + 0.0008 * (double(k % 3) - 1);
            for (size_t i = 0; i < s.size(); ++i) {
                double t = double(i) / kRate;
                double env = (1 - std::exp(-t / 0.002)) * std::exp(-t / tau);
                double v = amp * env * std::sin(2 * kPi * fk * detune * t + double(n * 7 + size_t(k)));
                s.l[i] += v * (1 - pans[n]);
                s.r[i] += v * pans[n];
            }
        }
    }
    const std::array<double, 4> gong = {181.0, 497.0, 973.0, 1607.0};
    for (size_t g = 0; g < gong.size(); ++g)
        for (size_t i = 0; i < s.size(); ++i) {
            double t = double(i) / kRate;
            double env = (1 - std::exp(-t / 0.01)) * std::exp(-t / (1.6 - 0.25 * double(g)));
            // The two sines lie 1.7 Hz apart, so they beat about 1.7 times a second.
            double v = 0.45 * env / double(g + 1) *
                       (std::sin(2 * kPi * gong[g] * t) + std::sin(2 * kPi * (gong[g] + 1.7) * t + 1.0));
            s.l[i] += v * 0.55;
            s.r[i] += v * 0.45;
        }
    // A deep thud under it all, and a short wash of noise on the strike.
    double hp = 0, prev = 0, phase = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        double t = double(i) / kRate;
        phase += 2 * kPi * (42 + 60 * std::exp(-t / 0.08)) / kRate;
        double thud = 2.2 * std::sin(phase) * std::exp(-t / 0.5) * (1 - std::exp(-t / 0.003));
        double x = noise.next();
        // A first-order high-pass on the noise, which leaves the low end to the thud.
        hp = 0.9 * (hp + x - prev);
        prev = x;
        double wash = hp * 0.5 * std::exp(-t / 0.22);
        s.l[i] += thud + wash;
        s.r[i] += thud + wash * 0.9;
    }
    addReverb(s, 0.3, 0.78);
    return toWave(s, 0.9, 0.25);
}

}  // namespace demo
