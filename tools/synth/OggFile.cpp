/*
 * Converts between interleaved float samples in memory and Ogg Vorbis files on disk. Encoding is a
 * pipeline: chunks of samples go into the analysis state, which yields blocks, then packets, then
 * the Ogg pages that reach the file. Decoding pulls per-channel frames from libvorbisfile and
 * interleaves them again. The two directions share no state, and both report failure as
 * std::runtime_error with the path in front.
 */
#include "OggFile.h"

#include <vorbis/vorbisenc.h>
#include <vorbis/vorbisfile.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <stdexcept>

#include "Constants.h"

namespace synth {

namespace {

struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};

void writePage(FILE* f, const ogg_page& page) {
    std::fwrite(page.header, 1, static_cast<size_t>(page.header_len), f);
    std::fwrite(page.body, 1, static_cast<size_t>(page.body_len), f);
}

}  // namespace

void OggFile::write(const std::string& path, const StereoBuffer& buffer, float quality) {
    std::string tmp = path + ".tmp";
    {
        // The inner scope closes the file before the rename below, and the closer also runs when
        // an exception leaves the scope.
        std::unique_ptr<FILE, FileCloser> f(std::fopen(tmp.c_str(), "wb"));
        if (!f) throw std::runtime_error(path + ": cannot write");
        vorbis_info vi;
        vorbis_info_init(&vi);
        if (vorbis_encode_init_vbr(&vi, 2, SAMPLE_RATE, quality) != 0) {
            vorbis_info_clear(&vi);
            throw std::runtime_error(path + ": the Vorbis encoder refused its settings");
        }
        vorbis_comment vc;
        vorbis_comment_init(&vc);
        vorbis_comment_add_tag(&vc, "ENCODER", "mundora synth");
        vorbis_dsp_state vd;
        vorbis_block vb;
        vorbis_analysis_init(&vd, &vi);
        vorbis_block_init(&vd, &vb);
        ogg_stream_state os;
        // A fixed serial keeps the output identical from one build to the next.
        ogg_stream_init(&os, 0x4D554E44);
        ogg_packet header, comments, codebooks;
        vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
        ogg_stream_packetin(&os, &header);
        ogg_stream_packetin(&os, &comments);
        ogg_stream_packetin(&os, &codebooks);
        // Flushing forces the headers out although they may not fill a page, so audio starts on a
        // fresh page as Ogg Vorbis requires.
        ogg_page page;
        while (ogg_stream_flush(&os, &page)) writePage(f.get(), page);

        const size_t CHUNK = 4096;
        size_t frames = buffer.frames(), done = 0;
        bool eos = false;
        while (!eos) {
            size_t n = std::min(CHUNK, frames - done);
            // Writing zero frames tells the encoder the input is over, so it marks its final
            // packet as end of stream. 10000 frames go in as 4096, 4096 and 1808, then this call;
            // an empty buffer comes straight here.
            if (n == 0) {
                vorbis_analysis_wrote(&vd, 0);
            } else {
                float** in = vorbis_analysis_buffer(&vd, static_cast<int>(n));
                for (size_t i = 0; i < n; ++i) {
                    in[0][i] = buffer.samples[(done + i) * 2];
                    in[1][i] = buffer.samples[(done + i) * 2 + 1];
                }
                vorbis_analysis_wrote(&vd, static_cast<int>(n));
                done += n;
            }
            while (vorbis_analysis_blockout(&vd, &vb) == 1) {
                vorbis_analysis(&vb, nullptr);
                vorbis_bitrate_addblock(&vb);
                ogg_packet packet;
                while (vorbis_bitrate_flushpacket(&vd, &packet)) {
                    ogg_stream_packetin(&os, &packet);
                    // Pages are held back until full or until the stream ends; the end-of-stream
                    // page is what stops the outer loop.
                    while (!eos && ogg_stream_pageout(&os, &page)) {
                        writePage(f.get(), page);
                        if (ogg_page_eos(&page)) eos = true;
                    }
                }
            }
        }
        ogg_stream_clear(&os);
        vorbis_block_clear(&vb);
        vorbis_dsp_clear(&vd);
        vorbis_comment_clear(&vc);
        vorbis_info_clear(&vi);
        // Writes are buffered, so a full disk may show up no earlier than this flush. Throwing
        // here skips the rename and leaves a previous file at path as it was.
        if (std::fflush(f.get()) != 0 || std::ferror(f.get()))
            throw std::runtime_error(path + ": cannot write");
    }
    std::filesystem::rename(tmp, path);
}

DecodedAudio OggFile::read(const std::string& path) {
    OggVorbis_File vf;
    if (ov_fopen(path.c_str(), &vf) != 0) throw std::runtime_error(path + ": not an Ogg Vorbis file");
    DecodedAudio out;
    vorbis_info* vi = ov_info(&vf, -1);
    out.channels = vi->channels;
    out.rate = vi->rate;
    int section = 0;
    while (true) {
        float** pcm = nullptr;
        // n counts frames per channel; zero is the end of the file and a negative value an error.
        // The pcm arrays belong to vf, so their samples are copied out before the next call.
        long n = ov_read_float(&vf, &pcm, 4096, &section);
        if (n == 0) break;
        if (n < 0) {
            ov_clear(&vf);
            throw std::runtime_error(path + ": corrupt Vorbis data");
        }
        for (long i = 0; i < n; ++i)
            for (int c = 0; c < out.channels; ++c) out.samples.push_back(pcm[c][i]);
    }
    ov_clear(&vf);
    return out;
}

}  // namespace synth
