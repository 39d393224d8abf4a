#include "tests/video/media_clips.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <stdexcept>

namespace videotest {
namespace {

std::string Capture(const std::string& command) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) throw std::runtime_error("cannot run " + command);
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        out.append(buffer, n);
    if (pclose(pipe) != 0) throw std::runtime_error("failed: " + command);
    return out;
}

std::string DemuxerOption(const std::string& demuxer) {
    return demuxer.empty() ? "" : " -f " + demuxer;
}

}  // namespace

bool Run(const std::string& command) {
    return std::system(command.c_str()) == 0;
}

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
    const bool jpeg = outputOptions.find("mjpeg") != std::string::npos;
    clip.records = Packets(clip.path, jpeg ? "jpeg_pipe" : "");
    return clip;
}

Bytes FfmpegDecode(const std::string& path, const std::string& pixelFormat, const std::string& extra,
                   const std::string& demuxer) {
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

double FfmpegBenchmarkSeconds(const std::string& arguments) {
    const std::string out =
        Capture("ffmpeg -nostdin -hide_banner -nostats -v info -benchmark " + arguments + " 2>&1");
    std::smatch match;
    if (!std::regex_search(out, match, std::regex("rtime=([0-9.]+)s"))) return -1;
    return std::stod(match[1]);
}

}  // namespace videotest
