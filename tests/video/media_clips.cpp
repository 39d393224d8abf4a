/*
 * Runs ffmpeg and ffprobe through the shell and hands their results to the tests as byte vectors,
 * and rewrites the picture size inside H.264 records. MakeClip encodes a file and Packets cuts it
 * by the sizes ffprobe lists, while the decode functions write raw files next to the clip and read
 * them back. Paths are put in single quotes, so they must not contain one. A failed tool run
 * throws std::runtime_error, except in Run, which returns false.
 */
#include "tests/video/media_clips.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <stdexcept>

namespace videotest {
namespace {

// Collects standard output only; a caller that wants the error stream has to redirect it in the
// command.
std::string Capture(const std::string& command) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) throw std::runtime_error("cannot run " + command);
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        out.append(buffer, n);
    // The exit status is known only once the pipe is closed, so output already collected is
    // dropped when the command failed.
    if (pclose(pipe) != 0) throw std::runtime_error("failed: " + command);
    return out;
}

// The text goes in unquoted, so a caller can append input options to the name, as in "rawvideo
// -pix_fmt yuvj420p -s 360x240".
std::string DemuxerOption(const std::string& demuxer) {
    return demuxer.empty() ? "" : " -f " + demuxer;
}

}  // namespace

bool Run(const std::string& command) {
    return std::system(command.c_str()) == 0;
}

// A file that cannot be opened gives an empty vector, not an error.
Bytes ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

std::vector<Bytes> Packets(const std::string& path, const std::string& demuxer) {
    // Packet sizes in order; their positions are not reliable for every raw
    // demuxer, but the sizes add up to the stream.
    std::istringstream sizes(Capture("ffprobe -v error" + DemuxerOption(demuxer) +
                                     " -show_packets -show_entries packet=size -of csv=p=0 '" + path + "'"));
    const Bytes data = ReadBytes(path);
    std::vector<Bytes> records;
    size_t at = 0;
    for (size_t size; sizes >> size;) {
        if (at + size > data.size()) throw std::runtime_error("packet past the end of " + path);
        records.emplace_back(data.begin() + static_cast<ptrdiff_t>(at),
                             data.begin() + static_cast<ptrdiff_t>(at + size));
        at += size;
    }
    // Bytes that belong to no packet would otherwise go missing from the records unnoticed.
    if (at != data.size()) throw std::runtime_error("packets do not cover " + path);
    return records;
}

Clip MakeClip(const std::string& dir, const std::string& name, int width, int height, int frames,
              const std::string& outputOptions, const std::string& inputFilter) {
    Clip clip;
    clip.path = dir + "/" + name;
    std::ostringstream command;
    command << "ffmpeg -v error -y -f lavfi -i testsrc2=size=" << width << "x" << height << ":rate=25 "
            << inputFilter << " -frames:v " << frames << " " << outputOptions << " '" << clip.path << "'";
    if (!Run(command.str())) throw std::runtime_error("ffmpeg failed: " + command.str());
    // The demuxer is chosen by looking for "mjpeg" in the output options; for other clips ffprobe
    // detects the format itself.
    const bool jpeg = outputOptions.find("mjpeg") != std::string::npos;
    clip.records = Packets(clip.path, jpeg ? "jpeg_pipe" : "");
    return clip;
}

Bytes FfmpegDecode(const std::string& path, const std::string& pixelFormat, const std::string& extra,
                   const std::string& demuxer) {
    // The name depends on the path and pixel format alone, so a second decode with another extra
    // overwrites the first file.
    const std::string out = path + "." + pixelFormat + ".raw";
    const std::string command = "ffmpeg -v error -y -threads 1" + DemuxerOption(demuxer) + " -i '" + path +
                                "' " + extra + " -pix_fmt " + pixelFormat + " -f rawvideo '" + out + "'";
    if (!Run(command)) throw std::runtime_error("ffmpeg failed: " + command);
    return ReadBytes(out);
}

}  // namespace videotest

namespace videotest {

std::vector<Bytes> FfmpegDecodeAll(const std::string& path, const std::vector<std::string>& pixelFormats,
                                   const std::string& demuxer) {
    std::string command = "ffmpeg -v error -y -threads 1" + DemuxerOption(demuxer) + " -i '" + path + "'";
    // Output files are numbered by position, so a format may appear twice, and the result keeps
    // the order of pixelFormats.
    for (size_t i = 0; i < pixelFormats.size(); ++i)
        command += " -sws_flags bicubic -pix_fmt " + pixelFormats[i] + " -f rawvideo '" + path + "." +
                   std::to_string(i) + ".raw'";
    if (!Run(command)) throw std::runtime_error("ffmpeg failed: " + command);
    std::vector<Bytes> pictures;
    for (size_t i = 0; i < pixelFormats.size(); ++i)
        pictures.push_back(ReadBytes(path + "." + std::to_string(i) + ".raw"));
    return pictures;
}

}  // namespace videotest

namespace videotest {

// ffmpeg logs its benchmark line to the error stream, hence the redirection. A failed run throws;
// -1 means only that no rtime was found.
double FfmpegBenchmarkSeconds(const std::string& arguments) {
    const std::string out =
        Capture("ffmpeg -nostdin -hide_banner -nostats -v info -benchmark " + arguments + " 2>&1");
    std::smatch match;
    if (!std::regex_search(out, match, std::regex("rtime=([0-9.]+)s"))) return -1;
    return std::stod(match[1]);
}

// Finds the first SPS, unpacks its payload into single bits, copies the fields up to the size,
// writes the new size and appends the remaining bits. Working in bits is necessary because the
// fields have variable length, so a new value can shift everything after it.
Bytes WithSpsSize(const Bytes& record, uint32_t width, uint32_t height, int pocCycle) {
    size_t sps = 0;
    // The low five bits of the byte after the start code are the NAL unit type, and 7 is an SPS:
    // 0x67 & 0x1F = 7.
    while (sps + 3 < record.size() && !(record[sps] == 0 && record[sps + 1] == 0 && record[sps + 2] == 1 &&
                                        (record[sps + 3] & 0x1F) == 7))
        ++sps;
    if (sps + 3 >= record.size()) return {};
    size_t end = sps + 4;
    // The SPS ends at the next 00 00 01 or 00 00 00; without one it runs to the end of the record.
    while (end + 2 < record.size() && !(record[end] == 0 && record[end + 1] == 0 && record[end + 2] <= 1))
        ++end;
    if (end + 2 >= record.size()) end = record.size();
    std::vector<int> in;  // the payload's bits, emulation prevention removed
    for (size_t i = sps + 4, zeros = 0; i < end; ++i) {
        if (zeros >= 2 && record[i] == 3) {
            zeros = 0;
            continue;
        }
        zeros = record[i] == 0 ? zeros + 1 : 0;
        for (int b = 7; b >= 0; --b)
            in.push_back((record[i] >> b) & 1);
    }
    size_t at = 0;
    // Reads an Exp-Golomb number: 00101 has two leading zeros, so two bits follow the 1, value
    // goes 1, 2, 5, and the result is 4. Running past the payload throws through at().
    auto ue = [&] {
        int zeros = 0;
        while (in.at(at++) == 0)
            ++zeros;
        uint32_t value = 1;
        for (int i = 0; i < zeros; ++i)
            value = value << 1 | static_cast<uint32_t>(in.at(at++));
        return value - 1;
    };
    std::vector<int> out(in.begin(), in.begin() + 24);  // profile, flags, level
    at = 24;
    int profile = 0;
    for (size_t b = 0; b < 8; ++b)
        profile = profile << 1 | in[b];
    // High profiles carry more fields after the id, which the steps below would misread.
    if (profile != 66) return {};
    auto copyUe = [&] {
        const size_t from = at;
        const uint32_t value = ue();
        out.insert(out.end(), in.begin() + static_cast<ptrdiff_t>(from),
                   in.begin() + static_cast<ptrdiff_t>(at));
        return value;
    };
    copyUe();  // id
    copyUe();  // log2_max_frame_num_minus4
    // Writes value as ue(v).
    auto putUe = [&](uint64_t value) {
        // The reverse of ue: for 4, value + 1 is 101 in binary, so bits is 2 and 00101 is written.
        int bits = 0;
        while ((value + 1) >> (bits + 1))
            ++bits;
        out.insert(out.end(), static_cast<size_t>(bits), 0);
        for (int b = bits; b >= 0; --b)
            out.push_back(static_cast<int>(((value + 1) >> b) & 1));
    };
    if (pocCycle < 0) {
        if (copyUe() == 0) copyUe();  // poc type 0: log2_max_poc_lsb_minus4 (x264 uses 0 or 2)
    } else {
        // Picture-order type 1 with pocCycle offsets of 2^30 (63 bits each) in place of x264's choice.
        if (ue() == 0) ue();
        putUe(1);
        out.push_back(0);  // delta_pic_order_always_zero_flag
        putUe(0);          // offset_for_non_ref_pic
        putUe(0);          // offset_for_top_to_bottom_field
        putUe(static_cast<uint64_t>(pocCycle));
        // se(v) codes a positive k as 2k - 1, so 2^30 becomes 2^31 - 1; that takes 31 zeros and 32
        // further bits.
        for (int i = 0; i < pocCycle; ++i)
            putUe((uint64_t{1} << 31) - 1);  // se(v) 2^30
    }
    copyUe();                    // max_num_ref_frames
    out.push_back(in.at(at++));  // gaps flag
    // The old width and height are read only to move past them.
    ue();
    ue();
    // Sizes are stored in macroblocks minus one, so 64 is written as 3. A size that is no multiple
    // of 16 is rounded down.
    for (uint32_t value : {width / 16 - 1, height / 16 - 1})
        putUe(value);
    out.insert(out.end(), in.begin() + static_cast<ptrdiff_t>(at), in.end());
    while (out.size() % 8 != 0)
        out.push_back(0);
    Bytes result(record.begin(), record.begin() + static_cast<ptrdiff_t>(sps + 4));
    int zeros = 0;
    for (size_t i = 0; i < out.size(); i += 8) {
        uint8_t byte = 0;
        for (size_t b = 0; b < 8; ++b)
            byte = static_cast<uint8_t>(byte << 1 | out[i + b]);
        // Puts emulation prevention back, since the new bits may form a start code: 00 00 01
        // becomes 00 00 03 01.
        if (zeros >= 2 && byte <= 3) {
            result.push_back(3);
            zeros = 0;
        }
        zeros = byte == 0 ? zeros + 1 : 0;
        result.push_back(byte);
    }
    result.insert(result.end(), record.begin() + static_cast<ptrdiff_t>(end), record.end());
    return result;
}

std::vector<Bytes> AnnouncingSize(const std::vector<Bytes>& records, size_t count, uint32_t width,
                                  uint32_t height) {
    std::vector<Bytes> out;
    for (size_t i = 0; i < count && i < records.size(); ++i) {
        Bytes rewritten = WithSpsSize(records[i], width, height);
        // An empty result means no baseline SPS was found, so the record goes in unchanged.
        out.push_back(rewritten.empty() ? records[i] : std::move(rewritten));
    }
    return out;
}

}  // namespace videotest
