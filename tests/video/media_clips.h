#pragma once
// Clips made by ffmpeg for the decoder tests, cut into the records a camera
// would send (ffprobe's packets), and ffmpeg's own decode of them.

#include <cstdint>
#include <string>
#include <vector>

namespace videotest {

using Bytes = std::vector<uint8_t>;

struct Clip {
    std::string path;
    std::vector<Bytes> records;
};

// Runs a shell command; true when it exits 0.
bool Run(const std::string& command);
Bytes ReadBytes(const std::string& path);

// testsrc2 at the size, encoded with the ffmpeg output options (codec, pixel
// format, muxer) into dir/name, and cut into ffprobe's packets.
Clip MakeClip(const std::string& dir, const std::string& name, int width, int height, int frames,
              const std::string& outputOptions, const std::string& inputFilter = "");
// The packets of an existing elementary stream.
std::vector<Bytes> Packets(const std::string& path, const std::string& demuxer = "");
// ffmpeg's decode of the clip as raw pictures in each pixel format, in one
// run (libswscale with bicubic filtering where the format differs from the
// decoded one).
std::vector<Bytes> FfmpegDecodeAll(const std::string& path, const std::vector<std::string>& pixelFormats,
                                   const std::string& demuxer = "");
// The record with its baseline-profile SPS rewritten to announce a picture
// of width x height, the rest of the record as it was: what a hostile device
// can send in 1.5 KB. Empty when the record has no baseline SPS. A pocCycle
// of 0 or more makes the SPS picture-order type 1 with that many 63-bit
// offsets ahead of the size (255 of them take 2 KB).
Bytes WithSpsSize(const Bytes& record, uint32_t width, uint32_t height, int pocCycle = -1);
// The first count records, each SPS among them rewritten so; records without
// one as they were.
std::vector<Bytes> AnnouncingSize(const std::vector<Bytes>& records, size_t count, uint32_t width,
                                  uint32_t height);
// ffmpeg's decode of the clip as raw pictures (extra: options before -f rawvideo).
Bytes FfmpegDecode(const std::string& path, const std::string& pixelFormat, const std::string& extra = "",
                   const std::string& demuxer = "");

// The real time ffmpeg -benchmark reports for a run with these arguments
// (after the global options), or a negative value when it reports none.
double FfmpegBenchmarkSeconds(const std::string& arguments);

}  // namespace videotest
