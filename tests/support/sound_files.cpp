// Ogg Vorbis (libvorbisenc) and Ogg Opus (libopus, pages written here) tones for fixtures.
#include "tests/support/sound_files.h"

#include <ogg/ogg.h>
#include <opus.h>
#include <vorbis/vorbisenc.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

// An Ogg page is its header followed by its body, appended in that order.
void appendPage(std::string& out, const ogg_page& page) {
    out.append((const char*)page.header, (size_t)page.header_len);
    out.append((const char*)page.body, (size_t)page.body_len);
}

// ogg_stream_flush also emits partly filled pages, so headers end up on pages of their own and the
// last audio is not held back.
void flushPages(std::string& out, ogg_stream_state& stream) {
    ogg_page page;
    while (ogg_stream_flush(&stream, &page)) appendPage(out, page);
}

// Little-endian; put32 writes the low half first, so 48000 becomes 80 BB 00 00.
void put16(std::string& s, unsigned v) {
    s.push_back((char)(v & 0xFF));
    s.push_back((char)(v >> 8 & 0xFF));
}
void put32(std::string& s, uint32_t v) {
    put16(s, v & 0xFFFF);
    put16(s, v >> 16);
}

}  // namespace

std::string oggVorbisTone(int rate, int channels, double seconds, double frequency, double amplitude) {
    // Frames are seconds times rate, rounded: 0.5 s at 44100 Hz gives 22050 frames. A negative
    // count or channel number gives an empty buffer.
    long total = std::lround(seconds * rate);
    std::vector<float> samples((size_t)(total > 0 ? total : 0) * (size_t)(channels > 0 ? channels : 0));
    for (long i = 0; i < total; ++i) {
        float v = (float)(amplitude * std::sin(2 * kPi * frequency * (double)i / rate));
        for (int c = 0; c < channels; ++c) samples[(size_t)i * channels + c] = v;
    }
    return oggVorbisSamples(rate, channels, samples);
}

std::string oggVorbisSamples(int rate, int channels, const std::vector<float>& samples, float quality) {
    std::string out;
    // No channels, no stream; this also keeps the division by channels below from being by zero.
    if (channels < 1) return out;
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, channels, rate, quality) != 0) {
        vorbis_info_clear(&info);
        return out;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    // A fixed serial number keeps the output the same from run to run.
    ogg_stream_init(&stream, 1234);

    ogg_packet header, commentHeader, codeHeader;
    // The three Vorbis headers go in before any audio and are flushed onto their own pages.
    vorbis_analysis_headerout(&dsp, &comment, &header, &commentHeader, &codeHeader);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &commentHeader);
    ogg_stream_packetin(&stream, &codeHeader);
    flushPages(out, stream);

    long total = (long)(samples.size() / (size_t)channels), done = 0;
    int finished = 0;
    while (!finished) {
        // At most 1024 frames per call, copied from the interleaved input to the encoder's
        // per-channel buffers. Once all are fed, wrote(0) marks the end, and the loop keeps going
        // until the packet flagged end of stream is out.
        long n = total - done < 1024 ? total - done : 1024;
        if (n > 0) {
            float** buffer = vorbis_analysis_buffer(&dsp, (int)n);
            for (long i = 0; i < n; ++i) {
                for (int c = 0; c < channels; ++c) buffer[c][i] = samples[(size_t)(done + i) * channels + c];
            }
            vorbis_analysis_wrote(&dsp, (int)n);
            done += n;
        } else {
            vorbis_analysis_wrote(&dsp, 0);
        }
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
                ogg_stream_packetin(&stream, &packet);
                ogg_page page;
                while (ogg_stream_pageout(&stream, &page)) appendPage(out, page);
                // Finishing only after this packet's pages are appended keeps the last audio in
                // the output.
                if (packet.e_o_s) finished = 1;
            }
        }
    }
    flushPages(out, stream);
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

std::string oggOpusTone(int channels, double seconds, double frequency, double amplitude) {
    std::string out;
    int error = 0;
    // Opus works here at 48 kHz; if the encoder cannot be made, the result is "".
    OpusEncoder* encoder = opus_encoder_create(48000, channels, OPUS_APPLICATION_AUDIO, &error);
    if (!encoder) return out;
    opus_int32 preSkip = 0;
    // The encoder's lookahead is the pre-skip, written into OpusHead and added to every granule
    // position.
    opus_encoder_ctl(encoder, OPUS_GET_LOOKAHEAD(&preSkip));
    ogg_stream_state stream;
    ogg_stream_init(&stream, 4321);

    // The identification and comment headers, each on a page of its own.
    std::string head = "OpusHead";
    // OpusHead: version 1, channel count, pre-skip, input rate 48000, output gain 0, channel
    // mapping family 0.
    head.push_back(1);
    head.push_back((char)channels);
    put16(head, (unsigned)preSkip);
    put32(head, 48000);
    put16(head, 0);
    head.push_back(0);
    // OpusTags: a vendor string of length 4 ("test") and a count of zero user comments.
    std::string tags = "OpusTags";
    put32(tags, 4);
    tags += "test";
    put32(tags, 0);
    ogg_packet packet{};
    packet.packet = (unsigned char*)head.data();
    packet.bytes = (long)head.size();
    // The first packet opens the stream with b_o_s set.
    packet.b_o_s = 1;
    ogg_stream_packetin(&stream, &packet);
    flushPages(out, stream);
    packet = {};
    packet.packet = (unsigned char*)tags.data();
    packet.bytes = (long)tags.size();
    packet.packetno = 1;
    ogg_stream_packetin(&stream, &packet);
    flushPages(out, stream);

    const int frame = 960;  // 20 ms
    long total = std::lround(seconds * 48000);
    std::vector<int16_t> pcm((size_t)frame * channels);
    unsigned char encoded[4000];
    long done = 0;
    ogg_int64_t packetNo = 2;
    // Whole 960-sample frames; the last is padded with zeros beyond `total`. 0.01 s is 480
    // samples: one frame, its second half silent.
    while (done < total) {
        for (int i = 0; i < frame; ++i) {
            double v = done + i < total ? amplitude * std::sin(2 * kPi * frequency * (double)(done + i) / 48000) : 0;
            // Scaled to 16-bit: an amplitude of 1 peaks at 32767.
            for (int c = 0; c < channels; ++c) pcm[(size_t)i * channels + c] = (int16_t)std::lround(v * 32767);
        }
        opus_int32 bytes = opus_encode(encoder, pcm.data(), frame, encoded, sizeof encoded);
        // An encoder error stops the loop; what was written is still flushed below.
        if (bytes < 0) break;
        done += frame;
        packet = {};
        packet.packet = encoded;
        packet.bytes = bytes;
        packet.packetno = packetNo++;
        // The packet that reaches `total` ends the stream, and the granule position is clamped at
        // `total`, so padding does not count as sound: 0.01 s ends at pre-skip + 480.
        packet.e_o_s = done >= total;
        packet.granulepos = preSkip + (done < total ? done : total);
        ogg_stream_packetin(&stream, &packet);
        ogg_page page;
        while (ogg_stream_pageout(&stream, &page)) appendPage(out, page);
    }
    flushPages(out, stream);
    ogg_stream_clear(&stream);
    opus_encoder_destroy(encoder);
    return out;
}
