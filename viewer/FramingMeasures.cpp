/*
 * Works out the measures the framing tracker decides with, from run phasors and from profiles
 * built of them. The arc tests place a run's turn against the picture tones' arc. turnProfile and
 * takeOutLines build per-place profiles; strongestPeak reads their highest value; peakClearness or
 * turnClearness, peakWidth and halfHeightMiddle then judge and place that peak. leftOutMisses does
 * a complex least-squares fit with each row left out in turn, using a local Gauss-Jordan solver.
 * The functions share no state, only the file-local constants and helpers.
 */
#include "viewer/FramingMeasures.h"

#include <algorithm>
#include <cmath>

namespace rx {

namespace {

// The turn measure's peak: at least TurnFloor high, TurnRivalRatio times
// anything else, TurnSigmas deviations above the mean, and between
// TurnWidth sender samples wide.
constexpr float TurnFloor = 0.02f;
constexpr float TurnRivalRatio = 4.0f;
constexpr float TurnSigmas = 8.0f;
// In sender samples; aboutARun multiplies them by `scale`, so a scale of 2 accepts widths from 5
// to 11 receiver samples.
constexpr double TurnWidth[2] = {2.5, 5.5};

// C++ % keeps the dividend's sign, so -1 % 8 is -1, and adding n gives 7; n must be positive.
int wrapIndex(int i, int n) {
    i %= n;
    return i < 0 ? i + n : i;
}

}  // namespace

ToneArc toneArc(const FramingParameters& p) { return ToneArc{p.arcCentre, p.arcCos}; }

// The arc's edge, projected on its middle, lies at cosHalf * size. With cosHalf 0.5 and size 1, a
// run at the middle projects 1 and gives 0, while one opposite projects -1 and gives 0.5 + 1 =
// 1.5.
float outsideArc(std::complex<float> run, float size, const ToneArc& arc) {
    return std::max(0.0f, arc.cosHalf * size - (run * std::conj(arc.centre)).real());
}

float breakMeasure(std::complex<float> folded, float magnitude, float weakMagnitude, const ToneArc& arc) {
    // The distance outside the arc is taken in the folded phasor's own size, but divided by the
    // summed sizes. Runs that cancel in the fold therefore give a small measure, and a zero size
    // gives 0 rather than a division by zero.
    const float outside = outsideArc(folded, std::sqrt(std::norm(folded)), arc);
    const float size = std::max(magnitude, weakMagnitude);
    return size > 0 ? outside / size : 0.0f;
}

// The phasor is turned into the arc's frame. Only the side with a positive imaginary part counts,
// so a turn past the arc's other edge is not beyond white.
bool beyondWhite(std::complex<float> folded, const FramingParameters& p) {
    const std::complex<float> turned = folded * std::conj(p.arcCentre);
    return turned.imag() > 0 && turned.real() < p.arcCos * std::sqrt(std::norm(turned));
}

Peak strongestPeak(const float* v, int n, int exclusion, bool circular) {
    Peak peak;
    if (n <= 0) return peak;
    // On ties, max_element gives the first highest value.
    peak.at = static_cast<int>(std::max_element(v, v + n) - v);
    peak.height = v[peak.at];
    peak.position = peak.at;
    const bool inside = peak.at > 0 && peak.at < n - 1;
    if (circular || inside) {
        const float before = v[wrapIndex(peak.at - 1, n)], after = v[wrapIndex(peak.at + 1, n)];
        const float curve = before - 2 * peak.height + after;
        // This is the vertex of a parabola through three points. For before 1, height 3 and after
        // 2, the curve is -3 and the position is at + 0.5 * (1 - 2) / -3 = at + 0.167. A flat top
        // (curve 0) and an unwrapped edge peak keep the integer index.
        if (curve < 0) peak.position = peak.at + 0.5 * (before - after) / curve;
    }
    // The rival, mean and deviation come only from values at least `exclusion` away, with the
    // distance wrapped when the profile is circular. If there are none, they stay 0.
    double sum = 0, squares = 0;
    int count = 0;
    float rival = -1e30f;
    for (int i = 0; i < n; ++i) {
        int away = std::abs(i - peak.at);
        if (circular) away = std::min(away, n - away);
        if (away < exclusion) continue;
        sum += v[i];
        squares += static_cast<double>(v[i]) * v[i];
        rival = std::max(rival, v[i]);
        ++count;
    }
    if (count > 0) {
        peak.rival = rival;
        peak.mean = static_cast<float>(sum / count);
        // Rounding can make the variance slightly negative, so it is clamped at 0 before the
        // square root.
        peak.deviation = static_cast<float>(std::sqrt(std::max(0.0, squares / count - (sum / count) * (sum / count))));
    }
    return peak;
}

void takeOutLines(const float* profile, int n, int from, int count, double linePeriod, float* out) {
    // The line period is rounded, and a sample either side of it absorbs the fraction. A neighbour
    // outside [0, n) is skipped, so only the other side counts.
    const int line = static_cast<int>(std::lround(linePeriod));
    for (int i = from; i < from + count; ++i) {
        float beside = 0;
        for (int side : {-line, line})
            for (int near = -1; near <= 1; ++near) {
                const int at = i + side + near;
                if (at >= 0 && at < n) beside = std::max(beside, profile[at]);
            }
        // For example, a value of 5 whose largest line neighbour is 3 leaves 2. Anything at or
        // below its neighbours leaves 0.
        out[i] = std::max(0.0f, profile[i] - beside);
    }
}

void turnProfile(const std::complex<float>* runs, const float* sizes, int n, int from, int count, double linePeriod,
                 float weak, float* out) {
    const int line = static_cast<int>(std::lround(linePeriod));
    // Dividing by at least `weak` keeps a faint place's phasor short, so it cannot match or differ
    // as strongly as a unit one.
    auto unit = [&](int at) { return runs[at] / std::max(sizes[at], weak); };
    for (int i = from; i < from + count; ++i) {
        const std::complex<float> here = unit(i);
        float closest = 1;
        for (int side : {-line, line})
            for (int near = -1; near <= 1; ++near) {
                const int at = i + side + near;
                // For unit phasors, 0.25 |a - b|^2 = (1 - cos d) / 2: 0 when they match and 1 when
                // opposite. A place with no neighbour held keeps 1.
                if (at >= 0 && at < n) closest = std::min(closest, 0.25f * std::norm(here - unit(at)));
            }
        out[i] = closest;
    }
}

double peakClearness(const Peak& peak, float floor, float rivalRatio, float sigmas) {
    // The negated test also turns a NaN height into 0.
    if (peak.at < 0 || !(peak.height > 0)) return 0;
    const double overFloor = peak.height / floor;
    const double overRival = peak.rival > 0 ? peak.height / (rivalRatio * peak.rival) : overFloor;
    // If there is no rival or no spread, the floor ratio stands in. For example, height 0.1 with
    // floor 0.02 gives 5; rival 0.01 at ratio 4 gives 2.5; mean 0.01 and deviation 0.005 at 8
    // sigmas gives 2.25. The result is the least of these, 2.25.
    const double overNoise = peak.deviation > 0 ? (peak.height - peak.mean) / (sigmas * peak.deviation) : overFloor;
    return std::min({overFloor, overRival, overNoise});
}

bool aboutARun(double width, double scale) { return width >= TurnWidth[0] * scale && width <= TurnWidth[1] * scale; }

double turnClearness(const Peak& peak, double width, double scale) {
    return aboutARun(width, scale) ? peakClearness(peak, TurnFloor, TurnRivalRatio, TurnSigmas) : 0.0;
}

double peakWidth(const float* profile, int n, const Peak& peak, int reach) {
    if (peak.at < 0 || !(peak.height > 0)) return 0;
    double sum = 0;
    // Indices are clamped, so near an end the edge value is counted again. A lone spike gives 1,
    // and a flat plateau of w samples within reach gives w.
    for (int d = -reach; d <= reach; ++d) sum += profile[std::clamp(peak.at + d, 0, n - 1)];
    return sum / peak.height;
}

double halfHeightMiddle(const float* profile, int n, const Peak& peak) {
    if (peak.at < 0 || !(peak.height > 0)) return peak.position;
    const float half = 0.5f * peak.height;
    auto crossing = [&](int step) {
        int i = peak.at;
        while (i + step >= 0 && i + step < n && profile[i + step] >= half) i += step;
        if (i + step < 0 || i + step >= n) return static_cast<double>(i);
        // Between i (at least half) and i + step (below it).
        const double inside = profile[i], outside = profile[i + step];
        return i + step * (inside - half) / std::max(1e-12, inside - outside);
    };
    return 0.5 * (crossing(-1) + crossing(1));
}

double toneStep(const std::complex<float>* runs, int n, int at, int apart, int width) {
    std::complex<float> before{}, after{};
    for (int k = 0; k < width; ++k) {
        if (at - apart - k >= 0 && at - apart - k < n) before += runs[at - apart - k];
        if (at + apart + k >= 0 && at + apart + k < n) after += runs[at + apart + k];
    }
    // The sums start `apart` away and reach outward. The angle between them is signed in (-pi,
    // pi], and it is 0 when either side holds no runs.
    return std::arg(after * std::conj(before));
}

namespace {

// Solves a x = b for a k x k system held row by row, by elimination with
// partial pivoting, in place (a is left worked over, b holds x); a pivot
// that vanishes leaves its unknown 0.
void solve(std::vector<std::complex<double>>& a, std::vector<std::complex<double>>& b, int k, int m) {
    auto at = [k](int r, int c) { return static_cast<std::size_t>(r * k + c); };
    auto bat = [m](int r, int c) { return static_cast<std::size_t>(r * m + c); };
    double scale = 0;
    // The pivot threshold is relative to the largest diagonal entry. If every diagonal entry is
    // zero, the threshold is 0, and only a nonzero pivot is used.
    for (int i = 0; i < k; ++i) scale = std::max(scale, std::abs(a[at(i, i)]));
    const double tiny = 1e-12 * scale;
    constexpr int MostUnknowns = 16;
    // The vanished flags live in a fixed array, so k must not exceed 16.
    bool vanished[MostUnknowns] = {};
    for (int col = 0; col < k; ++col) {
        int pivot = col;
        for (int r = col + 1; r < k; ++r)
            if (std::abs(a[at(r, col)]) > std::abs(a[at(pivot, col)])) pivot = r;
        if (!(std::abs(a[at(pivot, col)]) > tiny)) {
            vanished[col] = true;
            continue;
        }
        for (int c = 0; c < k; ++c) std::swap(a[at(col, c)], a[at(pivot, c)]);
        for (int c = 0; c < m; ++c) std::swap(b[bat(col, c)], b[bat(pivot, c)]);
        // Every other row is eliminated, not only those below, so at the end each used pivot's row
        // holds only its diagonal entry.
        for (int r = 0; r < k; ++r) {
            if (r == col) continue;
            const std::complex<double> f = a[at(r, col)] / a[at(col, col)];
            if (f == 0.0) continue;
            for (int c = col; c < k; ++c) a[at(r, c)] -= f * a[at(col, c)];
            for (int c = 0; c < m; ++c) b[bat(r, c)] -= f * b[bat(col, c)];
        }
    }
    for (int r = 0; r < k; ++r)
        for (int c = 0; c < m; ++c)
            b[bat(r, c)] = vanished[r] ? 0.0 : b[bat(r, c)] / a[at(r, r)];
}

}  // namespace

std::vector<double> leftOutMisses(const std::complex<double>* regressors, const std::complex<double>* values, int rows,
                                  int k, int m) {
    // The normal equations over every row; each row's own part is taken
    // out of them before its prediction.
    const std::size_t kk = static_cast<std::size_t>(k * k), km = static_cast<std::size_t>(k * m);
    std::vector<std::complex<double>> gram(kk), cross(km);
    // Each row adds the outer product of its conjugated regressors to the normal equations of
    // complex least squares. A sign of -1 removes that row again.
    auto addRow = [&](int row, double sign, std::vector<std::complex<double>>& g, std::vector<std::complex<double>>& h) {
        const std::complex<double>* x = regressors + static_cast<std::ptrdiff_t>(row) * k;
        const std::complex<double>* y = values + static_cast<std::ptrdiff_t>(row) * m;
        for (int r = 0; r < k; ++r) {
            for (int c = 0; c < k; ++c) g[static_cast<std::size_t>(r * k + c)] += sign * std::conj(x[r]) * x[c];
            for (int c = 0; c < m; ++c) h[static_cast<std::size_t>(r * m + c)] += sign * std::conj(x[r]) * y[c];
        }
    };
    for (int row = 0; row < rows; ++row) addRow(row, 1, gram, cross);
    std::vector<double> misses(static_cast<std::size_t>(rows), 0.0);
    std::vector<std::complex<double>> g, h;
    for (int row = 0; row < rows; ++row) {
        // The solve works in place, so each left-out row starts from fresh copies of the full
        // sums. This costs one k x k solve per row.
        g = gram;
        h = cross;
        addRow(row, -1, g, h);
        solve(g, h, k, m);
        const std::complex<double>* x = regressors + static_cast<std::ptrdiff_t>(row) * k;
        const std::complex<double>* y = values + static_cast<std::ptrdiff_t>(row) * m;
        double miss = 0;
        for (int c = 0; c < m; ++c) {
            std::complex<double> predicted = 0;
            for (int r = 0; r < k; ++r) predicted += x[r] * h[static_cast<std::size_t>(r * m + c)];
            miss += std::norm(y[c] - predicted);
        }
        misses[static_cast<std::size_t>(row)] = miss;
    }
    return misses;
}

double median(std::vector<double>& v) {
    // nth_element puts the element at index size / 2 in its sorted place. For {4, 1, 3, 2} that is
    // 3, the upper middle.
    std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
    return v[v.size() / 2];
}

}  // namespace rx
