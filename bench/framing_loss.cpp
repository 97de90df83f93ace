// How the framing tracker comes through sound lost on the way (a capture
// buffer not queued in time), with line sync: a stretch of about whole
// lines lost leaves other lines' bursts where the loop expects the frame's
// own, so the picture stands still split at another line unless the
// tracker sees it. Run as:
//   framing_loss CORPUS_DIR
// Every picture worked with (or held out) is sent with line sync through
// the channel of FramingChannel.h at 10000 Hz (FRAMING_QUALITY_RATE sets
// another), +300 ppm, 20 dB (FRAMING_QUALITY_SNR), 48 frames (or
// FRAMING_QUALITY_FRAMES, for a long look at locks kept); a stretch
// is cut out after the sixteenth frame, of 3 to 29 lines give or take 0-2
// samples (and of a whole frame, and none, which must keep the lock).
// Counted over the frames from 20 frames after the cut on: a run is right
// where every frame shown framed is within 3 sender samples of a true
// start (and some are), wrong where any is further off, and not framed
// where none is.
// FRAMING_QUALITY_RUNS=1 prints each run on standard error;
// FRAMING_QUALITY_HELD=1 takes the held-out and fresh pictures instead.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "FramingChannel.h"
#include "viewer/FramingTracker.h"

namespace {

constexpr int CutAfterFrames = 16, SettleFrames = 20;
constexpr double RightSamples = 3;
struct Loss {
    int lines;
    int samples;  // sender samples more than the whole lines
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: framing_loss CORPUS_DIR (raw 8-bit grey files, 96 pixels wide)\n");
        return 2;
    }
    const char* rateText = std::getenv("FRAMING_QUALITY_RATE");
    const char* snrText = std::getenv("FRAMING_QUALITY_SNR");
    const char* only = std::getenv("FRAMING_QUALITY_ONLY");
    const bool verbose = std::getenv("FRAMING_QUALITY_RUNS") != nullptr;
    const bool held = std::getenv("FRAMING_QUALITY_HELD") != nullptr;
    const int rate = rateText != nullptr ? std::atoi(rateText) : nbtv::SignalRate;
    const double snr = snrText != nullptr ? std::atof(snrText) : 20.0, ppm = 300;
    const char* framesText = std::getenv("FRAMING_QUALITY_FRAMES");
    const int sentFrames = std::max(48, framesText != nullptr ? std::atoi(framesText) : 0);
    if (rate < 2000 || rate > 48000) {
        std::fprintf(stderr, "framing_loss: FRAMING_QUALITY_RATE must be 2000-48000\n");
        return 2;
    }
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(argv[1])) {
        const std::string stem = entry.path().stem().string();
        const bool worked = stem.find("held-") == std::string::npos && stem.find("fresh-") == std::string::npos;
        if (entry.path().extension() == ".gray" && worked != held &&
            (only == nullptr || stem.find(only) != std::string::npos))
            files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());

    const std::vector<Loss> losses = {{0, 0},  {32, 1}, {3, 0},  {3, 2},  {7, -1}, {7, 1},
                                      {12, 0}, {12, -2}, {20, 1}, {20, -1}, {26, 0}, {29, 2}};
    int right = 0, wrong = 0, none = 0, runs = 0;
    long framesFramed = 0, framesOff = 0;
    int keptRight = 0, keptRuns = 0, keptUnframed = 0;
    for (const auto& file : files) {
        const bench::CorpusPicture picture = bench::readGrey(file.string(), file.stem().string(), 0);
        // Each picture's own draw, the same whichever pictures are taken.
        std::mt19937 random(static_cast<unsigned>(std::hash<std::string>{}(file.stem().string())));
        const bench::ChannelBase base =
            bench::channelBase(bench::sentSequence(picture, true, sentFrames), std::uniform_real_distribution<double>(0, 1)(random),
                               std::uniform_real_distribution<double>(-50, 50)(random));
        const long skip = std::uniform_int_distribution<long>(0, bench::SentFrame)(random);
        const bench::Recording rec = bench::record(base, rate, ppm, snr, skip, random);
        const double line = rec.period() / (bench::SentFrame) * (bench::SentFrame - 1) / 32.0;
        for (const Loss& loss : losses) {
            // The stretch lost, in recorded samples, cut whole.
            const std::size_t cut = static_cast<std::size_t>(std::lround(rec.frameStart(base, CutAfterFrames) + 0.37 * rec.period()));
            const std::size_t lost =
                static_cast<std::size_t>(std::lround(loss.lines * line + loss.samples * rec.samplesPerSent));
            std::vector<std::uint8_t> sound(rec.samples);
            sound.erase(sound.begin() + static_cast<long>(cut), sound.begin() + static_cast<long>(cut + lost));
            rx::FramingTracker tracker(rate);
            const std::size_t chunk = static_cast<std::size_t>(std::lround(rec.period()));
            double worst = 0;
            int framed = 0, unframed = 0, wrongFrames = 0;
            double lastWrong = 0;
            for (std::size_t i = 0; i < sound.size(); i += chunk) {
                tracker.feed(sound.data() + i, std::min(chunk, sound.size() - i));
                for (; tracker.hasFrameStart(); tracker.popFrameStart()) {
                    const auto& f = tracker.frontFrame();
                    if (f.start < static_cast<double>(cut) + SettleFrames * rec.period()) continue;
                    if (!f.framed) {
                        ++unframed;
                        continue;
                    }
                    const double off =
                        std::remainder(f.start + static_cast<double>(lost) - rec.frameStart(base, 0), rec.period()) / rec.samplesPerSent;
                    worst = std::max(worst, std::abs(off));
                    ++framed;
                    if (std::abs(off) > RightSamples) {
                        ++wrongFrames;
                        lastWrong = (f.start - static_cast<double>(cut)) / rec.period();
                    }
                }
            }
            const bool isRight = framed > 0 && worst <= RightSamples, isWrong = framed > 0 && worst > RightSamples;
            if ((loss.lines == 0 && loss.samples == 0) || (loss.lines == 32 && loss.samples == 1)) {
                ++keptRuns;
                keptRight += isRight;
                keptUnframed += framed > 0 ? unframed : 0;
            } else {
                ++runs;
                framesFramed += framed;
                framesOff += wrongFrames;
                right += isRight;
                wrong += isWrong;
                none += framed == 0;
            }
            if (verbose)
                std::fprintf(stderr, "%-24s lost %2d lines %+d: %s, %d frames framed, %d not, worst %.1f (%d frames off, the last %.0f after the cut)\n",
                             file.stem().c_str(), loss.lines, loss.samples, isRight ? "right" : isWrong ? "WRONG" : "not framed", framed,
                             unframed, worst, wrongFrames, lastWrong);
        }
    }
    std::printf("framing-loss: %zu pictures, line sync, %d Hz, %+.0f ppm, %.0f dB\n", files.size(), rate, ppm, snr);
    std::printf("stretches of about whole lines lost: %d runs, %d framed right, %d wrong, %d not framed\n", runs, right, wrong, none);
    std::printf("  of their %ld frames shown framed, %ld in the wrong place\n", framesFramed, framesOff);
    std::printf("nothing or a whole frame lost: %d runs, %d framed right (%d frames among them not framed)\n", keptRuns, keptRight,
                keptUnframed);
    return 0;
}
