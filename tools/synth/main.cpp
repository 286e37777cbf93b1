// synth: renders one score of assets/audio into an Ogg Vorbis file.
//   synth SCORE.score OUT.ogg        render
//   synth --stats FILE.ogg           print length, peak, loud-part RMS and the loop seam step
//   synth --notes SCORE.score        print where each instrument's notes start and end, in bars,
//                                    to check a score's parts line up with its length
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "Constants.h"
#include "OggFile.h"
#include "Renderer.h"
#include "Score.h"

int main(int argc, char** argv) {
    try {
        if (argc == 3 && std::string(argv[1]) == "--stats") {
            auto audio = synth::OggFile::read(argv[2]);
            synth::StereoBuffer b;
            b.samples = audio.samples;
            size_t n = audio.frames();
            double seam = 0;
            if (n > 1)
                for (int c = 0; c < audio.channels; ++c)
                    seam = std::max(
                        seam, static_cast<double>(
                                  std::fabs(audio.samples[c] - audio.samples[(n - 1) * audio.channels + c])));
            // The largest steps a file has anyway: a seam below this is not heard as a click.
            std::vector<float> steps;
            for (size_t i = 1; i < n; ++i)
                steps.push_back(
                    std::fabs(audio.samples[i * audio.channels] - audio.samples[(i - 1) * audio.channels]));
            float typical = 0;
            if (!steps.empty()) {
                auto k = steps.begin() + static_cast<long>(steps.size() * 999 / 1000);
                std::nth_element(steps.begin(), k, steps.end());
                typical = *k;
            }
            std::printf(
                "%s: %.3f s, %d ch, peak %.2f dB, rms %.2f dB, seam step %.4f (99.9th percentile step "
                "%.4f)\n",
                argv[2], static_cast<double>(n) / audio.rate, audio.channels,
                synth::gainToDb(synth::Renderer::peak(b)), synth::gainToDb(synth::Renderer::activeRms(b)),
                seam, typical);
            return 0;
        }
        if (argc == 3 && std::string(argv[1]) == "--notes") {
            auto score = synth::Score::load(argv[2]);
            double bar = 4 * score.beat();
            std::printf("length %.2f bars\n", score.length / bar);
            for (size_t i = 0; i < score.instruments.size(); ++i) {
                double first = 1e9, last = 0;
                int count = 0;
                for (const auto& n : score.notes)
                    if (n.instrument == i)
                        first = std::min(first, n.start), last = std::max(last, n.start + n.duration),
                        ++count;
                std::printf("%-10s %5d notes, bars %.2f to %.2f\n", score.instruments[i].name.c_str(), count,
                            count ? first / bar : 0.0, last / bar);
            }
            return 0;
        }
        if (argc != 3) {
            std::cerr << "usage: synth SCORE OUT.ogg | synth --stats FILE.ogg\n";
            return 2;
        }
        auto score = synth::Score::load(argv[1]);
        auto buffer = synth::Renderer::render(score);
        std::filesystem::path out(argv[2]);
        if (out.has_parent_path()) std::filesystem::create_directories(out.parent_path());
        synth::OggFile::write(out.string(), buffer, score.kind == "music" ? 0.35f : 0.45f);
    } catch (const std::exception& e) {
        std::cerr << "synth: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
