// The loader registry and the WAV and Ogg Vorbis loaders, on files the tests make themselves.
#include "audio/samples/sample_loader.h"

#include <gtest/gtest.h>
#include <ogg/ogg.h>
#include <vorbis/vorbisenc.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "audio/samples/ogg_loader.h"
#include "audio/samples/sound_fixtures.h"
#include "audio/samples/wav_loader.h"
#include "runtime/runtime_error.h"

namespace {

using Bytes = std::vector<uint8_t>;

using sound_fixtures::Chunk;
using sound_fixtures::MakeOgg;
using sound_fixtures::MakeWav;
using sound_fixtures::Put16;
using sound_fixtures::Put32;
using sound_fixtures::PutTag;
using sound_fixtures::SetOggPageGranule;
using sound_fixtures::WavSpec;

// Runs the whole registry on an in-memory copy of the bytes, so each case goes through every
// loader in order, as real loading does.
TSampleBufferRef Load(const Bytes& bytes) {
  return LoadSampleBuffer(TMemoryStream::Own(bytes));
}

// Counts 16-bit samples, not frames, and joins two little-endian bytes: 0x34 then 0x12 give
// 0x1234, and 0xCC then 0xED give 0xEDCC, which the cast makes negative.
int16_t Sample16(const TSampleBufferRef& s, int64_t index) {
  return static_cast<int16_t>(s->samples[2 * index] | s->samples[2 * index + 1] << 8);
}

// Root mean square of one channel of a 16-bit buffer, over full scale.
double Level(const TSampleBufferRef& s, int channel) {
  const int channels = SampleChannels(s->format);
  double sum = 0;
  for (int32_t i = 0; i < s->length; ++i) {
    // Samples are interleaved, so frame i of a channel sits at sample i × channels + channel; a
    // 0.5 sine gives 0.5 / √2 ≈ 0.354.
    double v = Sample16(s, static_cast<int64_t>(i) * channels + channel) / 32768.0;
    sum += v * v;
  }
  return std::sqrt(sum / s->length);
}

class LoaderTest : public ::testing::Test {
 protected:
  // Registers the loaders once for the whole suite, so every test in it uses the same registry.
  static void SetUpTestSuite() { InitAudioLoaders(); }
};

// ---- Ogg Vorbis

TEST_F(LoaderTest, OggLoadsMonoAsFormat2AndStereoAsFormat5) {
  // Capacity is in bytes, two per sample: 11025 × 2 × 1 = 22050 for mono and 30000 × 2 × 2 =
  // 120000 for stereo.
  struct Case {
    int channels, hz, frames, format;
  } cases[] = {{1, 22050, 11025, FormatMono16LE}, {2, 44100, 30000, FormatStereo16LE}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.channels);
    auto sample = Load(MakeOgg(c.channels, c.hz, c.frames));
    ASSERT_NE(sample, nullptr);
    EXPECT_EQ(sample->format, c.format);
    EXPECT_EQ(sample->length, c.frames);
    EXPECT_EQ(sample->hz, c.hz);
    EXPECT_EQ(sample->capacity, c.frames * 2 * c.channels);
    // A 0.5 sine has a level of about 0.35; the silent right side stays near 0.
    EXPECT_NEAR(Level(sample, 0), 0.354, 0.03);
    if (c.channels == 2) {
      EXPECT_LT(Level(sample, 1), 0.01);
    }
  }
}

TEST_F(LoaderTest, WavLoaderIsAskedFirstAndLeavesOggAfterFourBytes) {
  // The registry's list must have the WAV loader at its head and the Ogg loader right after it.
  ASSERT_NE(dynamic_cast<TWavSampleLoader*>(SampleLoaders.get()), nullptr);
  ASSERT_NE(SampleLoaders->next, nullptr);
  EXPECT_NE(dynamic_cast<TOggSampleLoader*>(SampleLoaders->next.get()), nullptr);

  auto ogg = TMemoryStream::Own(MakeOgg(1, 8000, 4000));
  // Called directly, the WAV loader reads the first four bytes, finds no RIFF tag and gives null
  // with the stream left at 4.
  EXPECT_EQ(TWavSampleLoader().LoadSample(*ogg), nullptr);
  EXPECT_EQ(ogg->Pos(), 4);
  // The registry rewinds the stream for the Ogg loader after the WAV loader's read.
  ogg->Seek(0);
  // LoadSampleBuffer starts each loader where the stream stands when it is called, so the Seek(0)
  // is what lets both loaders see the file from its first byte.
  auto sample = LoadSampleBuffer(ogg);
  ASSERT_NE(sample, nullptr);
  EXPECT_EQ(sample->length, 4000);
}

// A stream that delivers nothing once a budget of bytes has been read, like a file that
// loses its tail while it is being decoded.
struct DryingStream : TStream {
  explicit DryingStream(const Bytes& bytes) : inner(TMemoryStream::Own(bytes)) {}
  int64_t Pos() override { return inner->Pos(); }
  int64_t Size() override { return inner->Size(); }
  int64_t Seek(int64_t pos) override { return inner->Seek(pos); }
  int64_t Read(void* buffer, int64_t n) override {
    // Each read is cut to what is left of the budget, so once used reaches budget every read gets
    // 0 bytes while Size still reports the whole file; the default of INT64_MAX leaves the stream
    // unlimited, which is how the probe below counts bytes.
    int64_t got = inner->Read(buffer, std::min(n, budget - used));
    used += got;
    return got;
  }
  int64_t Write(const void*, int64_t) override { return 0; }
  // Reports the end as soon as the budget is spent, even while inner still holds bytes.
  bool Eof() override { return used >= budget || inner->Eof(); }
  void Close() override {}

  TStreamRef inner;
  int64_t budget = INT64_MAX;
  int64_t used = 0;
};

TEST_F(LoaderTest, OggThatEndsEarlyKeepsWhatItDecoded) {
  const Bytes ogg = MakeOgg(1, 44100, 200000);
  // Measure what opening costs, then let the stream dry up right after the open.
  DryingStream probe(ogg);
  int64_t frames = 0;
  int32_t channels = 0, hz = 0;
  // Fills frames, channels and hz through its reference arguments; the decoder it gives must be
  // closed with CloseOggDecoder.
  TOggDecoder* decoder = OpenOggDecoder(probe, frames, channels, hz);
  ASSERT_NE(decoder, nullptr);
  CloseOggDecoder(decoder);
  ASSERT_EQ(frames, 200000);

  DryingStream stream(ogg);
  // A budget of exactly what opening used lets the open succeed and cuts the stream off for
  // everything read after it.
  stream.budget = probe.used;
  auto sample = TOggSampleLoader().LoadSample(stream);
  ASSERT_NE(sample, nullptr);
  EXPECT_GT(sample->length, 0);
  EXPECT_LT(sample->length, 200000);
  // The buffer keeps the size the open reported, 200000 frames × 2 bytes, though fewer frames
  // arrive.
  EXPECT_EQ(sample->capacity, 200000 * 2);
  EXPECT_NEAR(Level(sample, 0), 0.354, 0.03);
}

// A small file whose last page claims nearly 2^29 frames (2 GB of stereo, a length a buffer
// can have) decodes to what it really holds, in a buffer of what its size makes plausible, not
// of what it claims.
TEST_F(LoaderTest, OggClaimingFarMoreThanItHoldsCostsWhatItDecodesTo) {
  // Stays under 32 KB, so a claimed 530000000 stereo frames, 530000000 × 4 ≈ 2.1 GB, is far beyond
  // what the file holds.
  Bytes ogg = MakeOgg(2, 44100, 3000);
  ASSERT_LT(ogg.size(), 32768u);
  SetOggPageGranule(ogg, -1, 530000000);
  auto sample = Load(ogg);
  ASSERT_NE(sample, nullptr);
  EXPECT_EQ(sample->format, 5);
  // The 1100-frame tolerance lets the decoded length differ from the 3000 encoded; the 1 MB bound
  // on capacity shows the claim never sized the buffer.
  EXPECT_NEAR(sample->length, 3000, 1100);
  EXPECT_LE(sample->capacity, 1 << 20);
  EXPECT_NEAR(Level(sample, 0), 0.354, 0.03);
}

// Longer than the first buffer (1 MB, for a file of a few kilobytes): the buffer grows as the
// sound decodes, and the whole of it arrives.
TEST_F(LoaderTest, OggLongerThanItsFirstBufferLoadsWhole) {
  const Bytes ogg = MakeOgg(2, 44100, 600000);
  // Checks that the decoded bytes, 600000 × 4 = 2400000, are more than 32 times the file's size.
  ASSERT_LT(ogg.size() * 32, 600000u * 4);
  auto sample = Load(ogg);
  ASSERT_NE(sample, nullptr);
  EXPECT_EQ(sample->length, 600000);
  // After growing, the capacity equals the decoded bytes exactly.
  EXPECT_EQ(sample->capacity, 600000 * 4);
  EXPECT_NEAR(Level(sample, 0), 0.354, 0.03);
}

TEST_F(LoaderTest, OggCutInTheAudioLoadsWhatItsWholePagesHold) {
  Bytes whole = MakeOgg(1, 44100, 200000);
  // Keeps the first three quarters of the bytes, so the cut falls inside the audio pages.
  Bytes cut(whole.begin(), whole.begin() + whole.size() * 3 / 4);
  // Only whole pages decode; the page broken by the cut is dropped, so the length lands between 0
  // and 200000.
  auto sample = Load(cut);
  ASSERT_NE(sample, nullptr);
  EXPECT_GT(sample->length, 0);
  EXPECT_LT(sample->length, 200000);
  EXPECT_NEAR(Level(sample, 0), 0.354, 0.03);
}

// ---- WAV

TEST_F(LoaderTest, WavLoadsEachLayoutAndSkipsWhatIsNotData) {
  struct Case {
    const char* name;
    WavSpec spec;
    // Length is in frames: 4 bytes of 16-bit mono give 2, 8 bytes of 16-bit stereo give 2, and 2
    // bytes of 8-bit stereo give 1.
    int32_t format, length;
  } cases[] = {
      {"16-bit mono", {.data = {0x34, 0x12, 0xCC, 0xED}}, FormatMono16LE, 2},
      {"16-bit stereo", {.channels = 2, .data = {1, 0, 2, 0, 3, 0, 4, 0}}, FormatStereo16LE, 2},
      {"8-bit mono", {.bits = 8, .data = {0, 128, 255}}, FormatMono8, 3},
      {"8-bit stereo", {.channels = 2, .bits = 8, .data = {0, 255}}, FormatStereo8, 1},
      {"18-byte format chunk", {.fmtSize = 18, .data = {0x34, 0x12}}, FormatMono16LE, 1},
      {"LIST before data", {.before = Chunk("LIST", 26), .data = {0x34, 0x12}}, FormatMono16LE, 1},
      {"two chunks before data",
       {.fmtSize = 18,
        .before =
            [] {
              // Chains a LIST and a fact chunk, so the loader has to skip two chunks in a row.
              Bytes b = Chunk("LIST", 4), f = Chunk("fact", 4);
              b.insert(b.end(), f.begin(), f.end());
              return b;
            }(),
        .data = {0x34, 0x12}},
       FormatMono16LE,
       1},
      {"odd-sized chunk with its pad byte",
       {.before =
            [] {
              // Adds the pad byte after the 5-byte body, so the data chunk starts on an even
              // offset as RIFF lays it out.
              Bytes b = Chunk("LIST", 5);
              b.push_back(0);
              return b;
            }(),
        .data = {0x34, 0x12}},
       FormatMono16LE,
       1},
      {"odd-sized chunk from a writer that leaves the pad out",
       {.before = Chunk("LIST", 5), .data = {0x34, 0x12}},
       FormatMono16LE,
       1},
      // A size that is no whole number of frames: the partial frame is left out.
      {"odd data size", {.channels = 2, .data = {1, 0, 2, 0, 3}}, FormatStereo16LE, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto sample = Load(MakeWav(c.spec));
    ASSERT_NE(sample, nullptr);
    EXPECT_EQ(sample->format, c.format);
    EXPECT_EQ(sample->length, c.length);
    EXPECT_EQ(sample->hz, 22050);
    // Compares whole frames only: in the odd data size case 5 bytes of 4-byte stereo frames make 1
    // frame, and the fifth byte stays out of the comparison.
    const int32_t bytes = c.length * SampleFrameBytes(c.format);
    EXPECT_EQ(Bytes(sample->samples, sample->samples + bytes),
              Bytes(c.spec.data.begin(), c.spec.data.begin() + bytes));
  }
}

TEST_F(LoaderTest, LoadsFromAPathAndLeavesTheCallersStreamOpen) {
  const std::string path = ::testing::TempDir() + "sample_loader_test.wav";
  const Bytes wav = MakeWav({.data = {0x34, 0x12}});
  std::FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fwrite(wav.data(), 1, wav.size(), f);
  std::fclose(f);
  // The file is removed before the result is checked, so a failed assertion leaves nothing in the
  // temp directory.
  auto fromPath = LoadSampleBuffer(path);
  std::remove(path.c_str());
  ASSERT_NE(fromPath, nullptr);
  EXPECT_EQ(Sample16(fromPath, 0), 0x1234);

  // The stream overload leaves the stream with the caller; LoadSampleBuffer must not close it.
  auto stream = TMemoryStream::Own(wav);
  ASSERT_NE(LoadSampleBuffer(stream), nullptr);
  // Still open: it can be rewound and read again.
  EXPECT_EQ(stream->Seek(0), 0);
  EXPECT_NE(LoadSampleBuffer(stream), nullptr);
}

// ---- bad input

TEST_F(LoaderTest, BadFilesGiveNull) {
  Bytes ogg = MakeOgg(2, 22050, 5000);
  Bytes longOgg = MakeOgg(1, 44100, 200000);
  Bytes garbage(3000);
  // The bytes come from a fixed formula, so the garbage is the same on every run.
  for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<uint8_t>(i * 7919 >> 3);
  Bytes flippedOgg = ogg;
  flippedOgg[40] ^= 0xFF;  // inside the first page: its checksum no longer matches
  // The data chunk claims 1 << 30 bytes while only 4 follow.
  WavSpec pastEnd{.data = {1, 2, 3, 4}, .dataSize = 1 << 30};
  WavSpec notWave{.data = {1, 2}};
  Bytes notWaveBytes = MakeWav(notWave);
  // Overwrites bytes 8 to 11, where MakeWav puts the WAVE tag, with another form type.
  std::memcpy(&notWaveBytes[8], "AVI ", 4);

  struct Case {
    const char* name;
    Bytes bytes;
  } cases[] = {
      {"empty", {}},
      {"garbage", garbage},
      {"Ogg cut in its headers", Bytes(ogg.begin(), ogg.begin() + 200)},
      {"Ogg cut after its first page", Bytes(ogg.begin(), ogg.begin() + 58)},
      {"Ogg cut before its first whole audio page",
       Bytes(longOgg.begin(), longOgg.begin() + longOgg.size() / 2)},
      {"Ogg with a damaged first page", flippedOgg},
      // With its last page cut, the header page's granule is the stream's length: times the
      // frame size it overflowed 64 bits and passed the size check (found by fuzzing).
      {"Ogg cut in its last page, whose header page claims 2^62 + 1000 frames",
       [] {
         // Page 1 is the second page; its granule times a 4-byte stereo frame is 2^64 + 4000,
         // which wraps to 4000 in 64 bits, and dropping the last 20 bytes cuts the last page.
         Bytes b = MakeOgg(2, 44100, 2000);
         SetOggPageGranule(b, 1, (int64_t{1} << 62) + 1000);
         b.resize(b.size() - 20);
         return b;
       }()},
      {"just OggS", {'O', 'g', 'g', 'S'}},
      {"WAV data size past the end", MakeWav(pastEnd)},
      {"WAV cut in its data",
       [] {
         // The data chunk claims 400 bytes, but after the cut only 300 follow.
         Bytes b = MakeWav({.data = Bytes(400, 9)});
         b.resize(b.size() - 100);
         return b;
       }()},
      {"WAV non-PCM", MakeWav({.code = 3, .bits = 16, .data = {1, 2}})},
      {"WAV 24-bit", MakeWav({.bits = 24, .data = {1, 2, 3}})},
      {"WAV 3 channels", MakeWav({.channels = 3, .data = {1, 2, 3, 4, 5, 6}})},
      {"WAV with no frames", MakeWav({.data = {}})},
      {"WAV with less than a frame", MakeWav({.channels = 2, .data = {1, 2, 3}})},
      {"WAV zero rate", MakeWav({.hz = 0, .data = {1, 2}})},
      {"WAV format chunk too short", MakeWav({.fmtSize = 14, .data = {1, 2}})},
      {"WAV without data",
       [] {
         // The empty data chunk is only its 8-byte header; removing it and appending a LIST chunk
         // leaves no data chunk at all.
         Bytes b = MakeWav({.data = {}});
         b.resize(b.size() - 8);
         Bytes list = Chunk("LIST", 10);
         b.insert(b.end(), list.begin(), list.end());
         return b;
       }()},
      {"WAV with a chunk running past the end",
       [] {
         Bytes b = MakeWav({.data = {}});
         b.resize(b.size() - 8);
         Bytes list = Chunk("LIST", 10);
         // Size bytes 4 to 7 become 0x7FFFFFFF little-endian, the largest positive 32-bit size,
         // far past the file's end.
         list[4] = 0xFF, list[5] = 0xFF, list[6] = 0xFF, list[7] = 0x7F;
         b.insert(b.end(), list.begin(), list.end());
         return b;
       }()},
      {"RIFF but not WAVE", notWaveBytes},
      {"RIFF alone", {'R', 'I', 'F', 'F'}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TSampleBufferRef sample;
    // Each bad input must come back as null, not as an exception out of the registry.
    EXPECT_NO_THROW(sample = Load(c.bytes));
    EXPECT_EQ(sample, nullptr);
  }
}

// ---- the registry

// A loader that reads a few bytes and records where it started.
struct ProbeLoader : TSampleLoader {
  // body decides what the probe returns; starts must point at a live vector before LoadSample
  // runs, since it is written through without a check.
  std::function<TSampleBufferRef(TStream&)> body;
  std::vector<int64_t>* starts = nullptr;
  TSampleBufferRef LoadSample(TStream& stream) override {
    starts->push_back(stream.Pos());
    return body(stream);
  }
};

class RegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Loaders are registered first so saved_ holds the real list; clearing SampleLoaders leaves
    // only the probes a test adds, and TearDown puts the real list back.
    InitAudioLoaders();
    saved_ = SampleLoaders;
    SampleLoaders = nullptr;
  }
  void TearDown() override { SampleLoaders = saved_; }

  void Add(std::function<TSampleBufferRef(TStream&)> body) {
    auto loader = std::make_shared<ProbeLoader>();
    loader->body = std::move(body);
    loader->starts = &starts_;
    // Each probe writes the position it started at into starts_.
    AddSampleLoader(loader);
  }

  std::vector<int64_t> starts_;
  TSampleLoaderRef saved_;
};

TEST_F(RegistryTest, AsksTheLastAddedFirstAndRewindsToWhereTheStreamStood) {
  auto found = NewSampleBuffer(1, 8000, FormatMono8);
  Add([&](TStream&) { return found; });
  // Added last and so asked first, this probe reads 5 bytes and gives null; the registry must move
  // the stream back to 3 before the other probe, so both record 3.
  Add([](TStream& s) {
    char b[5];
    s.ReadBytes(b, 5);
    return TSampleBufferRef();
  });
  auto stream = TMemoryStream::Own(Bytes(20, 1));
  stream->Seek(3);
  EXPECT_EQ(LoadSampleBuffer(stream), found);
  EXPECT_EQ(starts_, (std::vector<int64_t>{3, 3}));
}

TEST_F(RegistryTest, StreamErrorsMeanNotThisLoaderButOtherErrorsPropagate) {
  auto found = NewSampleBuffer(1, 8000, FormatMono8);
  Add([&](TStream&) { return found; });
  // Both TStreamError probes are asked before the one that returns found, which makes three
  // recorded starts.
  Add([](TStream&) -> TSampleBufferRef { throw TStreamError("Error reading from stream"); });
  Add([](TStream&) -> TSampleBufferRef { throw TStreamError("Error writing to stream"); });
  EXPECT_EQ(LoadSampleBuffer(TMemoryStream::Own(Bytes(4))), found);
  EXPECT_EQ(starts_.size(), 3u);

  // Added last, this probe is asked first; its TRuntimeError must reach the caller instead of
  // counting as a loader that did not match.
  Add([](TStream&) -> TSampleBufferRef { RuntimeError("Out of ideas"); });
  try {
    LoadSampleBuffer(TMemoryStream::Own(Bytes(4)));
    ADD_FAILURE() << "the error was swallowed";
  } catch (const TRuntimeError& e) {
    EXPECT_EQ(e.Text(), "Out of ideas");
  }
}

// A stream that cannot tell where it is, like a pipe.
struct PipeStream : TMemoryStream {
  // Pos returning -1 is how this stream tells that it cannot be placed.
  int64_t Pos() override { return -1; }
};

TEST_F(RegistryTest, UnseekableStreamRaisesAndUnopenableSourceGivesNull) {
  Add([](TStream&) { return NewSampleBuffer(1, 8000, FormatMono8); });
  try {
    // The registry raises on a stream it cannot seek before asking any loader, as starts_ staying
    // empty confirms.
    LoadSampleBuffer(std::make_shared<PipeStream>());
    ADD_FAILURE() << "no error";
  } catch (const TRuntimeError& e) {
    EXPECT_EQ(e.Text(), "Stream is not seekable");
  }
  // A path that cannot be opened and a null stream both give null.
  EXPECT_EQ(LoadSampleBuffer("/nonexistent/sound.wav"), nullptr);
  EXPECT_EQ(LoadSampleBuffer(TStreamRef()), nullptr);
  EXPECT_TRUE(starts_.empty());
}

}  // namespace
