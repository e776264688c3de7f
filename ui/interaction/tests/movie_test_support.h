// What the movie tests share: an export host over the recording 3-D view, whose off-screen render
// paints the whole frame in a colour computed from the frame's output time; a sampler that records
// every call it gets; and the FFmpeg command-line tools that read the written files back.
#pragma once

#include <orva/ui/make_movie.h>
#include <orva/ui/movie_writers.h>

#include "recording_view3d.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace movie_test
{
using namespace ORVA;

// The colour of the frame at an output time, as R, G, B.
inline std::array<int, 3> colour_at(int64_t output_ms)
{
    const int r = static_cast<int>((output_ms / 40) % 256);
    return {r, 255 - r, 64};
}

class test_sampler : public CORVAMakeMovieSampler
{
public:
    std::vector<std::string> calls;
    ORVAMovieRenderContext *context = nullptr;
    int32_t file_type = CORVAMakeMovie::FileTypeWMV;
    int32_t size = CORVAMakeMovie::MovieSize640x360;
    int32_t bit_rate = 2;
    int frame_rate = 30;
    int64_t output_total = 10000;
    int64_t source_total = 10000;
    CStringW file_name = L"clip";
    pathname folder;
    int skip = 1;
    // Called at the end of every frame with its count.
    std::function<void(int)> on_end_frame;
    // Names of the image files by output time; empty gives an empty name.
    std::function<pathname(const ORVAMovieRenderContext &)> image_name;

    bool called(const std::string &name) const
    {
        for (const auto &c : calls)
            if (c == name)
                return true;
        return false;
    }
    int count(const std::string &name) const
    {
        int n = 0;
        for (const auto &c : calls)
            n += c == name ? 1 : 0;
        return n;
    }

    int SourceFrameCount() const override { return frame_rate; }
    systime SourceBaseTime() override { return base_time(); }
    static systime base_time() { return systime(2026, 7, 1, 9, 0, 0, 0); }
    milliseconds SourceTotalTime() override { return milliseconds(source_total); }
    milliseconds OutputTotalTime() override { return milliseconds(output_total); }
    pathname OutputInitialPath() override { return folder; }
    CStringW OutputInitialFilename() override { return file_name; }
    int32_t OutputSize() override { return size; }
    int32_t OutputBitRate() override { return bit_rate; }
    int32_t OutputFileType() override
    {
        calls.push_back("OutputFileType");
        return file_type;
    }
    int OutputSkipCount() const override { return skip; }
    void OnBeginSetting() override { calls.push_back("OnBeginSetting"); }
    bool OnEndSetting(ORVAMakeMovieSettings &) override
    {
        calls.push_back("OnEndSetting");
        return true;
    }
    void OnBeginOutput(const ORVAMakeMovieSettings &) override { calls.push_back("OnBeginOutput"); }
    void OnCompleteOutput() override { calls.push_back("OnCompleteOutput"); }
    void OnCancelOutput() override { calls.push_back("OnCancelOutput"); }
    void OnFailedOutput() override
    {
        calls.push_back("OnFailedOutput");
        CORVAMakeMovieSampler::OnFailedOutput();
    }
    void OnEndOutput() override { calls.push_back("OnEndOutput"); }
    bool OnBeginFrame(ORVAMovieRenderContext &c) override
    {
        context = &c;
        return true;
    }
    void OnEndFrame() override
    {
        if (on_end_frame)
            on_end_frame(context->m_frameCount);
    }
    pathname OutputImageFileName(ORVAMovieRenderContext &c) override
    {
        return image_name ? image_name(c) : pathname();
    }
};

// The recording view as the main view; its renders paint the sampler's context bitmap.
class test_host : public CORVAMovieHost
{
public:
    explicit test_host(test_sampler &s) : sampler(s), view(new ui_test::recording_view3d)
    {
        previous = CORVAMovieHost::SetCurrent(this);
        view->painter = [this](const ui_test::recording_view3d::render_request &r)
        {
            ORVAMovieRenderContext *c = sampler.context;
            if (c == nullptr || !r.frame_time)
                return false;
            const std::array<int, 3> rgb = colour_at(r.frame_time->value());
            const uint32_t pixel = static_cast<uint32_t>(rgb[0] << 16 | rgb[1] << 8 | rgb[2]);
            auto *bits = static_cast<uint32_t *>(c->m_bitmap.bits());
            for (int i = 0; i < r.size.width * r.size.height; ++i)
                bits[i] = pixel;
            return true;
        };
    }
    ~test_host() override { CORVAMovieHost::SetCurrent(previous); }

    intrusive_ptr<view3d> MainView() override { return intrusive_ptr<view3d>(view.get()); }
    // The recording view draws into the bitmap itself: no GL store is needed.
    bool InitRenderer(render_bitmap_context &, platform::bitmap_context *, int, const intrusive_ptr<view3d> &) override
    {
        return true;
    }
    bool CreateViewDisabler() override
    {
        overlay.push_back("create");
        if (real_overlay)
            return CORVAMovieHost::CreateViewDisabler();
        return !refuse_overlay;
    }
    void BlurInViewDisabler() override
    {
        overlay.push_back("blurIn");
        if (real_overlay)
            CORVAMovieHost::BlurInViewDisabler();
    }
    void DestroyViewDisabler() override
    {
        overlay.push_back("destroy");
        if (real_overlay)
            CORVAMovieHost::DestroyViewDisabler();
    }
    // The library's own overlay over the main frame's map view instead of the record alone.
    bool real_overlay = false;

    test_sampler &sampler;
    intrusive_ptr<ui_test::recording_view3d> view;
    std::vector<std::string> overlay;
    bool refuse_overlay = false;
    CORVAMovieHost *previous = nullptr;
};

// The output of a command, or empty when it could not run.
inline std::string run_tool(const std::string &command)
{
    std::string out;
    if (FILE *pipe = popen(command.c_str(), "r"))
    {
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, pipe)) > 0)
            out.append(buf, n);
        pclose(pipe);
    }
    return out;
}

// ffprobe's key=value lines of the streams (codec_type, codec_name, width, height, nb_read_frames,
// bit_rate), one map a stream; counts the frames when asked.
inline std::vector<std::map<std::string, std::string>> probe_streams(const std::string &path, bool count_frames)
{
    const std::string out = run_tool(std::string("ffprobe -v error ") + (count_frames ? "-count_frames " : "") +
                                     "-show_entries stream=codec_type,codec_name,width,height,nb_read_frames,bit_rate,r_frame_rate,duration "
                                     "-of default=nw=1 '" + path + "' 2>/dev/null");
    std::vector<std::map<std::string, std::string>> streams;
    size_t at = 0;
    while (at < out.size())
    {
        const size_t end = out.find('\n', at);
        const std::string line = out.substr(at, end == std::string::npos ? std::string::npos : end - at);
        at = end == std::string::npos ? out.size() : end + 1;
        const size_t eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        const std::string key = line.substr(0, eq);
        if (key == "codec_name")
            streams.emplace_back();
        if (!streams.empty())
            streams.back()[key] = line.substr(eq + 1);
    }
    return streams;
}

inline std::string probe_format(const std::string &path)
{
    std::string out = run_tool("ffprobe -v error -show_entries format=format_name -of default=nw=1:nk=1 '" + path +
                               "' 2>/dev/null");
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
        out.pop_back();
    return out;
}

inline bool tools_present()
{
    return !run_tool("command -v ffprobe").empty() && !run_tool("command -v ffmpeg").empty();
}

inline std::wstring wide(const std::string &s)
{
    return std::wstring(s.begin(), s.end());
}
} // namespace movie_test
