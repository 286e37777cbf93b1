// synth: renders one score of assets/audio into an Ogg Vorbis file.
//   synth SCORE.score OUT.ogg        render
//   synth --stats FILE.ogg           print length, peak, loud-part RMS and the loop seam step
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>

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
                    seam = std::max(seam, static_cast<double>(std::fabs(audio.samples[c] - audio.samples[(n - 1) * audio.channels + c])));
            std::printf("%s: %.3f s, %d ch, peak %.2f dB, rms %.2f dB, seam step %.4f\n", argv[2],
                        static_cast<double>(n) / audio.rate, audio.channels, synth::gainToDb(synth::Renderer::peak(b)),
                        synth::gainToDb(synth::Renderer::activeRms(b)), seam);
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
