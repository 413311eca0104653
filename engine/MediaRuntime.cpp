// The media runtime on FFmpeg: libavformat finds the stream, libavcodec decodes it,
// libswresample only changes the sample format (planar float to interleaved 16-bit) and
// mixes more than two channels down to stereo; rates are left to the program's own
// resample.
#include "engine/MediaRuntime.h"

#include "engine/RealTime.h"
#include "engine/RegularFile.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

#include <unistd.h>

namespace {

constexpr std::int64_t UnitsPerSecond = 10000000;  // 100 ns units

// A probe score this high means several consecutive valid frames (MP3) or the ASF header
// GUID: random bytes do not reach it, whatever they are named.
constexpr int MinimumProbeScore = AVPROBE_SCORE_EXTENSION / 2;

void quietLibraries()
{
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_level(AV_LOG_FATAL); });
}

std::string fileUrl(const char* path) { return std::string("file:") + path; }

// The containers taken, the type of AudioFileTypes each stands for and the codec that
// type is known by (one container may carry other codecs: an Ogg file Opus or FLAC).
struct Container {
    const char* demuxer;
    const char* type;
    AVCodecID codec;
};
constexpr Container Containers[] = {
    {"mp3", "MP3", AV_CODEC_ID_MP3},
    {"asf", "WMA", AV_CODEC_ID_WMAV2},
    {"wav", "WAV", AV_CODEC_ID_PCM_S24LE},
    {"flac", "FLAC", AV_CODEC_ID_FLAC},
    {"ogg", "OGG", AV_CODEC_ID_VORBIS},
    {"ogg", "OPUS", AV_CODEC_ID_OPUS},
    {"mov,mp4,m4a,3gp,3g2,mj2", "M4A", AV_CODEC_ID_AAC},
    {"aac", "M4A", AV_CODEC_ID_AAC},
    {"aiff", "AIFF", AV_CODEC_ID_PCM_S16BE},
    {"wv", "WV", AV_CODEC_ID_WAVPACK},
    {"ape", "APE", AV_CODEC_ID_APE},
};

bool takenContainer(const char* demuxer)
{
    for (const Container& c : Containers)
        if (std::strcmp(c.demuxer, demuxer) == 0)
            return true;
    return false;
}

// The container, decided by the content alone.
const AVInputFormat* probeContainer(const char* path)
{
    AVIOContext* io = nullptr;
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    int opened = avio_open2(&io, fileUrl(path).c_str(), AVIO_FLAG_READ, nullptr, &options);
    av_dict_free(&options);
    if (opened < 0)
        return nullptr;
    const AVInputFormat* format = nullptr;
    int score = av_probe_input_buffer2(io, &format, "", nullptr, 0, 0);
    avio_closep(&io);
    if (score < MinimumProbeScore || !format || !takenContainer(format->name))
        return nullptr;
    return format;
}

// A stream's own layout may be unspecified (no channel mask): then the default one for
// its channel count. The caller uninits the result.
AVChannelLayout usableLayout(const AVChannelLayout& layout)
{
    AVChannelLayout usable{};
    if (layout.order == AV_CHANNEL_ORDER_UNSPEC)
        av_channel_layout_default(&usable, layout.nb_channels);
    else
        av_channel_layout_copy(&usable, &layout);
    return usable;
}

const char* metadataKey(const char* name)
{
    if (std::strcmp(name, "Title") == 0)
        return "title";
    if (std::strcmp(name, "Author") == 0)
        return "artist";
    if (std::strcmp(name, "WM/Genre") == 0)
        return "genre";
    return name;
}

}  // namespace

struct MediaReader {
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    SwrContext* swr = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    int stream = -1;
    WavFormat output;
    AVChannelLayout outputLayout{};
    // What swr was set up for; a stream whose frames change their layout, rate or sample
    // format gets a new converter to the same output.
    AVChannelLayout swrLayout{};
    int swrRate = 0;
    int swrFormat = -1;
    std::vector<std::uint8_t> pcm;
    std::int64_t framesOut = 0;
    bool draining = false;

    ~MediaReader()
    {
        swr_free(&swr);
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&codec);
        avformat_close_input(&format);
        av_channel_layout_uninit(&outputLayout);
        av_channel_layout_uninit(&swrLayout);
    }

    bool setUpConverter(AVChannelLayout layout, int rate, int sampleFormat)
    {
        swr_free(&swr);
        av_channel_layout_uninit(&swrLayout);
        if (swr_alloc_set_opts2(&swr, &outputLayout, AV_SAMPLE_FMT_S16, int(output.samplesPerSec), &layout,
                                AVSampleFormat(sampleFormat), rate, 0, nullptr) < 0 ||
            swr_init(swr) < 0) {
            swr_free(&swr);
            return false;
        }
        av_channel_layout_copy(&swrLayout, &layout);
        swrRate = rate;
        swrFormat = sampleFormat;
        return true;
    }

    // Converts the decoded frame into pcm; the number of output frames, -1 on failure.
    int convertFrame()
    {
        AVChannelLayout layout = usableLayout(frame->ch_layout);
        bool changed = frame->sample_rate != swrRate || frame->format != swrFormat ||
                       av_channel_layout_compare(&layout, &swrLayout) != 0;
        bool ready = !changed || (frame->sample_rate > 0 && layout.nb_channels > 0 &&
                                  setUpConverter(layout, frame->sample_rate, frame->format));
        av_channel_layout_uninit(&layout);
        if (!ready)
            return -1;
        int room = swr_get_out_samples(swr, frame->nb_samples);
        if (room <= 0)
            return 0;
        pcm.resize(std::size_t(room) * output.blockAlign);
        std::uint8_t* to = pcm.data();
        return swr_convert(swr, &to, room, const_cast<const std::uint8_t**>(frame->extended_data), frame->nb_samples);
    }
};

void MediaReaderCloser::operator()(MediaReader* reader) const { delete reader; }

MediaReaderPtr openMediaReader(const char* path)
{
    quietLibraries();
    // FFmpeg opens by name and would wait for ever on a named pipe: it is given the checked
    // descriptor's own file, which stays that regular file whatever the name becomes.
    const int checked = openRegularFileDescriptor(path);
    if (checked < 0)
        return nullptr;
    // Without /proc (a bare container) the name itself is opened, just checked.
    std::string checkedPath = "/proc/self/fd/" + std::to_string(checked);
    if (::access(checkedPath.c_str(), R_OK) != 0)
        checkedPath = path;
    const AVInputFormat* container = probeContainer(checkedPath.c_str());
    MediaReaderPtr reader(new MediaReader);
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    int opened = container ? avformat_open_input(&reader->format, fileUrl(checkedPath.c_str()).c_str(), container,
                                                 &options)
                           : -1;
    av_dict_free(&options);
    ::close(checked);
    if (opened < 0 || avformat_find_stream_info(reader->format, nullptr) < 0)
        return nullptr;

    const AVCodec* decoder = nullptr;
    reader->stream = av_find_best_stream(reader->format, AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0);
    if (reader->stream < 0 || !decoder)
        return nullptr;
    AVCodecParameters* parameters = reader->format->streams[reader->stream]->codecpar;
    reader->codec = avcodec_alloc_context3(decoder);
    if (!reader->codec || avcodec_parameters_to_context(reader->codec, parameters) < 0 ||
        avcodec_open2(reader->codec, decoder, nullptr) < 0)
        return nullptr;
    AVCodecContext* c = reader->codec;
    if (c->sample_rate <= 0 || c->ch_layout.nb_channels <= 0)
        return nullptr;
    AVChannelLayout inputLayout = usableLayout(c->ch_layout);

    const std::uint16_t channels = c->ch_layout.nb_channels == 1 ? 1 : 2;
    av_channel_layout_default(&reader->outputLayout, channels);
    const auto rate = static_cast<std::uint32_t>(c->sample_rate);
    const auto align = static_cast<std::uint16_t>(channels * 2);
    reader->output = WavFormat{WavFormatPcm, channels, rate, rate * align, align, 16, 0};
    bool converter = reader->setUpConverter(inputLayout, c->sample_rate, c->sample_fmt);
    av_channel_layout_uninit(&inputLayout);
    reader->packet = av_packet_alloc();
    reader->frame = av_frame_alloc();
    if (!converter || !reader->packet || !reader->frame)
        return nullptr;
    return reader;
}

bool mediaRuntimeDecodes(const char* typeName)
{
    for (const Container& c : Containers)
        if (std::strcmp(c.type, typeName) == 0 && av_find_input_format(c.demuxer) && avcodec_find_decoder(c.codec))
            return true;
    return false;
}

WavFormat mediaOutputFormat(const MediaReader& reader) { return reader.output; }

bool nextMediaSample(MediaReader& r, MediaSample& sample)
{
    // A damaged stream can fail packet after packet; that many failures in a row without
    // a single frame ends it.
    int failures = 0;
    while (failures < 1000) {
        int received = avcodec_receive_frame(r.codec, r.frame);
        if (received == 0) {
            int frames = r.convertFrame();
            av_frame_unref(r.frame);
            if (frames < 0) {
                ++failures;
                continue;
            }
            if (frames == 0)
                continue;
            sample.bytes = r.pcm.data();
            sample.length = static_cast<std::uint32_t>(frames) * r.output.blockAlign;
            sample.time = r.framesOut * UnitsPerSecond / r.output.samplesPerSec;
            sample.duration = std::int64_t(frames) * UnitsPerSecond / r.output.samplesPerSec;
            r.framesOut += frames;
            return true;
        }
        if (received == AVERROR_EOF)
            return false;
        if (received != AVERROR(EAGAIN)) {
            if (r.draining)
                return false;
            ++failures;
            continue;
        }
        if (r.draining)
            return false;
        if (av_read_frame(r.format, r.packet) < 0) {
            r.draining = true;
            avcodec_send_packet(r.codec, nullptr);
            continue;
        }
        if (r.packet->stream_index == r.stream) {
            int sent = avcodec_send_packet(r.codec, r.packet);
            if (sent < 0 && sent != AVERROR(EAGAIN))
                ++failures;
        }
        av_packet_unref(r.packet);
    }
    return false;
}

bool mediaAttribute(const MediaReader& reader, const char* name, MediaAttribute& value)
{
    if (std::strcmp(name, "Duration") == 0) {
        std::int64_t duration = reader.format->duration;
        if (duration == AV_NOPTS_VALUE || duration < 0)
            return false;
        // An MP3's length counts the encoder delay that decoding skips; the demuxer reports
        // that delay as the start time.
        std::int64_t start = reader.format->start_time;
        if (start != AV_NOPTS_VALUE && start > 0 && start < duration)
            duration -= start;
        std::int64_t units = av_rescale(duration, UnitsPerSecond, AV_TIME_BASE);
        value.type = MediaAttributeType::Qword;
        value.bytes.assign(reinterpret_cast<const char*>(&units), sizeof units);
        return true;
    }
    const char* key = metadataKey(name);
    const AVDictionaryEntry* entry = av_dict_get(reader.format->metadata, key, nullptr, 0);
    if (!entry)
        entry = av_dict_get(reader.format->streams[reader.stream]->metadata, key, nullptr, 0);
    if (!entry && std::strcmp(key, "artist") == 0)
        entry = av_dict_get(reader.format->metadata, "author", nullptr, 0);
    if (!entry)
        return false;
    value.type = MediaAttributeType::String;
    value.bytes = entry->value;
    return true;
}

// ---- The WMA writer ----

struct WmaWriter {
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    AVStream* stream = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    bool headerWritten = false;
    std::vector<float> left, right;  // samples waiting for a whole codec frame
    std::int64_t nextPts = 0;

    ~WmaWriter()
    {
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&codec);
        if (format) {
            if (format->pb)
                avio_closep(&format->pb);
            avformat_free_context(format);
        }
    }

    bool drainPackets()
    {
        for (;;) {
            int got = avcodec_receive_packet(codec, packet);
            if (got == AVERROR(EAGAIN) || got == AVERROR_EOF)
                return true;
            if (got < 0)
                return false;
            av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
            packet->stream_index = stream->index;
            if (av_interleaved_write_frame(format, packet) < 0)
                return false;
        }
    }

    // Encodes one codec frame from the head of the waiting samples, zero-padded.
    bool encodeFrame()
    {
        const int size = codec->frame_size;
        if (av_frame_make_writable(frame) < 0)
            return false;
        const std::size_t have = std::min<std::size_t>(left.size(), std::size_t(size));
        auto* l = reinterpret_cast<float*>(frame->data[0]);
        auto* r = reinterpret_cast<float*>(frame->data[1]);
        std::copy_n(left.begin(), have, l);
        std::copy_n(right.begin(), have, r);
        std::fill(l + have, l + size, 0.0f);
        std::fill(r + have, r + size, 0.0f);
        left.erase(left.begin(), left.begin() + std::ptrdiff_t(have));
        right.erase(right.begin(), right.begin() + std::ptrdiff_t(have));
        frame->pts = nextPts;
        nextPts += size;
        return avcodec_send_frame(codec, frame) >= 0 && drainPackets();
    }
};

void WmaWriterCloser::operator()(WmaWriter* writer) const { delete writer; }

WmaWriterPtr beginWmaWriting(const char* path, WmaProfile profile, const MediaTags& tags)
{
    guardNotRealTime(RealTimeOffence::FileAccess);
    quietLibraries();
    WmaWriterPtr w(new WmaWriter);
    const AVCodec* encoder = avcodec_find_encoder(AV_CODEC_ID_WMAV2);
    if (!encoder || avformat_alloc_output_context2(&w->format, nullptr, "asf", nullptr) < 0)
        return nullptr;
    w->codec = avcodec_alloc_context3(encoder);
    if (!w->codec)
        return nullptr;
    w->codec->sample_fmt = AV_SAMPLE_FMT_FLTP;
    w->codec->sample_rate = 44100;
    av_channel_layout_default(&w->codec->ch_layout, 2);
    w->codec->bit_rate = int(profile) * 1000;
    w->codec->time_base = AVRational{1, 44100};
    if (w->format->oformat->flags & AVFMT_GLOBALHEADER)
        w->codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2(w->codec, encoder, nullptr) < 0 || w->codec->frame_size <= 0)
        return nullptr;
    w->stream = avformat_new_stream(w->format, nullptr);
    if (!w->stream || avcodec_parameters_from_context(w->stream->codecpar, w->codec) < 0)
        return nullptr;
    w->stream->time_base = w->codec->time_base;
    if (!tags.title.empty())
        av_dict_set(&w->format->metadata, "title", tags.title.c_str(), 0);
    if (!tags.author.empty())
        av_dict_set(&w->format->metadata, "artist", tags.author.c_str(), 0);
    if (!tags.genre.empty())
        av_dict_set(&w->format->metadata, "genre", tags.genre.c_str(), 0);

    w->frame = av_frame_alloc();
    w->packet = av_packet_alloc();
    if (!w->frame || !w->packet)
        return nullptr;
    w->frame->format = AV_SAMPLE_FMT_FLTP;
    w->frame->sample_rate = 44100;
    w->frame->nb_samples = w->codec->frame_size;
    if (av_channel_layout_copy(&w->frame->ch_layout, &w->codec->ch_layout) < 0 || av_frame_get_buffer(w->frame, 0) < 0)
        return nullptr;

    if (avio_open(&w->format->pb, fileUrl(path).c_str(), AVIO_FLAG_WRITE) < 0 ||
        avformat_write_header(w->format, nullptr) < 0)
        return nullptr;
    w->headerWritten = true;
    return w;
}

bool writeWmaSample(WmaWriter& w, std::int64_t, const std::uint8_t* pcm, std::uint32_t bytes)
{
    const std::uint32_t frames = bytes / 4;
    w.left.reserve(w.left.size() + frames);
    w.right.reserve(w.right.size() + frames);
    for (std::uint32_t i = 0; i < frames; ++i) {
        std::int16_t lr[2];
        std::memcpy(lr, pcm + 4 * i, 4);
        w.left.push_back(float(lr[0]) / 32768.0f);
        w.right.push_back(float(lr[1]) / 32768.0f);
    }
    while (w.left.size() >= std::size_t(w.codec->frame_size))
        if (!w.encodeFrame())
            return false;
    return wmaWriteError(w) == 0;
}

int wmaWriteError(const WmaWriter& w)
{
    // The file layer keeps its first failure as a negated errno value.
    const int error = w.format && w.format->pb ? w.format->pb->error : 0;
    return error < 0 ? -error : 0;
}

bool endWmaWriting(WmaWriterPtr& writer, int* error)
{
    if (!writer)
        return false;
    WmaWriter& w = *writer;
    bool ok = w.left.empty() || w.encodeFrame();
    ok = ok && avcodec_send_frame(w.codec, nullptr) >= 0 && w.drainPackets();
    ok = av_write_trailer(w.format) == 0 && ok;
    if (w.format->pb)
        avio_flush(w.format->pb);
    int failed = wmaWriteError(w);
    if (w.format->pb && avio_closep(&w.format->pb) < 0 && failed == 0)
        failed = EIO;
    if (failed == 0 && !ok)
        failed = EIO;
    if (error)
        *error = failed;
    writer.reset();
    return ok && failed == 0;
}
