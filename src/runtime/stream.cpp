/*
 * Implements the stream layer. ReadBytes and WriteBytes loop over the virtual Read and Write of
 * the file, memory and view streams, and turn a transfer that stalls before the end into
 * TStreamError. OpenStream splits a "protocol::path" source and hands the path to an opener from a
 * process-wide map, or opens a plain path as a file. InitStreams must run before "incbin::"
 * sources can open, because it registers the protocol that serves bytes recorded by
 * RegisterEmbeddedData through borrowing memory streams.
 */
#include "runtime/stream.h"

#include <algorithm>
#include <cstring>
#include <map>

int64_t TStream::ReadBytes(void* buffer, int64_t n) {
  auto* out = static_cast<uint8_t*>(buffer);
  int64_t got = 0;
  while (got < n) {
    int64_t r = Read(out + got, n - got);
    if (r > 0) {
      got += r;
      continue;
    }
    // A zero-length read is an error only when the stream is not at its end. At the end the short
    // count is returned, so asking for 10 bytes with 6 left gives 6.
    if (Eof()) break;
    throw TStreamError("Error reading from stream");
  }
  return got;
}

void TStream::WriteBytes(const void* buffer, int64_t n) {
  auto* in = static_cast<const uint8_t*>(buffer);
  int64_t put = 0;
  while (put < n) {
    int64_t w = Write(in + put, n - put);
    // A zero-length write counts as a failure. Without that check the loop would spin forever.
    if (w <= 0) throw TStreamError("Error writing to stream");
    put += w;
  }
}

std::optional<int64_t> BytesLeft(TStream& stream, int64_t from) {
  const int64_t size = stream.Size();
  if (from < 0 || size < 0) return std::nullopt;
  // For example, a size of 100 with from at 120 gives -20, which stays distinct from nullopt.
  return size - from;
}

bool ReadLe16(TStream& stream, uint16_t& value) {
  uint8_t b[2];
  if (stream.ReadBytes(b, 2) != 2) return false;
  value = LoadLe16(b);
  return true;
}

bool ReadLe32(TStream& stream, uint32_t& value) {
  uint8_t b[4];
  if (stream.ReadBytes(b, 4) != 4) return false;
  value = LoadLe32(b);
  return true;
}

// ---- files

std::shared_ptr<TFileStream> TFileStream::Open(const std::string& path, bool read, bool write) {
  // Read with write opens "r+b", so the file must already exist. Write alone opens "wb", which
  // truncates. Every other combination opens read-only.
  const char* mode = write ? (read ? "r+b" : "wb") : "rb";
  std::FILE* f = std::fopen(path.c_str(), mode);
  if (!f) return nullptr;
  auto s = std::shared_ptr<TFileStream>(new TFileStream());
  s->file_ = f;
  return s;
}

TFileStream::~TFileStream() {
  Close();
}

int64_t TFileStream::Pos() {
  return file_ ? static_cast<int64_t>(std::ftell(file_)) : -1;
}

int64_t TFileStream::Size() {
  if (!file_) return -1;
  // Size seeks to the end and then back, so it can be asked in the middle of a read without moving
  // the position.
  long here = std::ftell(file_);
  if (std::fseek(file_, 0, SEEK_END) != 0) return -1;
  long size = std::ftell(file_);
  std::fseek(file_, here, SEEK_SET);
  return size;
}

int64_t TFileStream::Seek(int64_t pos) {
  if (!file_ || pos < 0) return -1;
  if (std::fseek(file_, static_cast<long>(pos), SEEK_SET) != 0) return -1;
  return Pos();
}

int64_t TFileStream::Read(void* buffer, int64_t n) {
  if (!file_ || n <= 0) return 0;
  return static_cast<int64_t>(std::fread(buffer, 1, static_cast<size_t>(n), file_));
}

int64_t TFileStream::Write(const void* buffer, int64_t n) {
  if (!file_ || n <= 0) return 0;
  return static_cast<int64_t>(std::fwrite(buffer, 1, static_cast<size_t>(n), file_));
}

bool TFileStream::Eof() {
  return !file_ || std::feof(file_) != 0;
}

void TFileStream::Close() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
}

// ---- memory

std::shared_ptr<TMemoryStream> TMemoryStream::Borrow(const void* data, int64_t size) {
  auto s = std::make_shared<TMemoryStream>();
  s->data_ = static_cast<const uint8_t*>(data);
  // A negative size gives an empty stream.
  s->size_ = std::max<int64_t>(size, 0);
  return s;
}

std::shared_ptr<TMemoryStream> TMemoryStream::Own(std::vector<uint8_t> bytes) {
  auto s = std::make_shared<TMemoryStream>();
  s->owned_ = std::move(bytes);
  // owned_ is filled first so that data_ points at the vector the stream keeps.
  s->data_ = s->owned_.data();
  s->size_ = static_cast<int64_t>(s->owned_.size());
  return s;
}

std::shared_ptr<TMemoryStream> TMemoryStream::Growing() {
  auto s = std::make_shared<TMemoryStream>();
  s->growing_ = true;
  return s;
}

int64_t TMemoryStream::Seek(int64_t pos) {
  // Seeking clamps instead of failing. Seek(-5) gives 0 and a seek past the end gives size_, so
  // callers compare the returned value with the position they asked for.
  pos_ = std::clamp<int64_t>(pos, 0, size_);
  return pos_;
}

int64_t TMemoryStream::Read(void* buffer, int64_t n) {
  // With size 10, pos 8 and n 5, count is 2. A negative n reads nothing.
  int64_t count = std::clamp<int64_t>(size_ - pos_, 0, std::max<int64_t>(n, 0));
  if (count) std::memcpy(buffer, data_ + pos_, static_cast<size_t>(count));
  pos_ += count;
  return count;
}

int64_t TMemoryStream::Write(const void* buffer, int64_t n) {
  if (n <= 0) return 0;
  if (!growing_) {
    // Borrowed bytes are read-only; owned bytes can be overwritten in place.
    if (data_ != owned_.data()) return 0;
    // Owned streams never grow: at pos 8 of 10, a 5-byte write stores 2.
    int64_t count = std::min<int64_t>(n, size_ - pos_);
    std::memcpy(owned_.data() + pos_, buffer, static_cast<size_t>(count));
    pos_ += count;
    return count;
  }
  // Seek clamps to size_, so pos_ never lies past the data and a write leaves no gap.
  if (pos_ + n > static_cast<int64_t>(owned_.size())) owned_.resize(pos_ + n);
  std::memcpy(owned_.data() + pos_, buffer, static_cast<size_t>(n));
  pos_ += n;
  size_ = std::max(size_, pos_);
  // resize may move the buffer, so data_ is refreshed for Read after every write.
  data_ = owned_.data();
  return n;
}

// ---- sources

namespace {

std::map<std::string, TStreamProtocol>& Protocols() {
  // A function-local static is built on first use, so registrations made from other static
  // initialisers find the map ready.
  static std::map<std::string, TStreamProtocol> protocols;
  return protocols;
}

struct EmbeddedData {
  const void* data;
  int64_t size;
};

std::map<std::string, EmbeddedData>& Embedded() {
  static std::map<std::string, EmbeddedData> embedded;
  return embedded;
}

}  // namespace

void RegisterStreamProtocol(const std::string& protocol, TStreamProtocol open) {
  Protocols()[protocol] = std::move(open);
}

TStreamRef OpenStream(const std::string& source, bool read, bool write) {
  // Only the first "::" splits, so "a::b::c" asks protocol "a" for "b::c". An unknown protocol
  // gives null and is not tried as a file.
  size_t sep = source.find("::");
  if (sep != std::string::npos) {
    auto it = Protocols().find(source.substr(0, sep));
    if (it == Protocols().end()) return nullptr;
    return it->second(source.substr(sep + 2), read, write);
  }
  return TFileStream::Open(source, read, write);
}

TStreamRef OpenStream(const TStreamRef& stream) {
  if (!stream) return nullptr;
  return std::make_shared<TStreamView>(stream);
}

TStreamRef WriteStream(const std::string& path) {
  return OpenStream(path, false, true);
}

void RegisterEmbeddedData(const std::string& name, const void* data, int64_t size) {
  // Registering a name again replaces the earlier entry. Only the pointer and size are stored.
  Embedded()[name] = EmbeddedData{data, size};
}

std::vector<uint8_t> LoadBytes(const std::string& source) {
  std::vector<uint8_t> bytes;
  TStreamRef s = ReadStream(source);
  if (!s) return bytes;
  uint8_t chunk[16384];
  for (;;) {
    int64_t n = s->Read(chunk, sizeof chunk);
    // Raw Read is used here, not ReadBytes, so a failing read ends the loop quietly with the bytes
    // gathered so far.
    if (n <= 0) break;
    bytes.insert(bytes.end(), chunk, chunk + n);
  }
  s->Close();
  return bytes;
}

void InitStreams() {
  // Later calls return at once, so the protocol is registered a single time.
  static bool done = false;
  if (done) return;
  done = true;
  RegisterStreamProtocol("incbin",
                         [](const std::string& path, bool read, bool write) -> TStreamRef {
                           // Embedded data is read-only, so requests to write get null.
                           if (write) return nullptr;
                           auto it = Embedded().find(path);
                           if (it == Embedded().end()) return nullptr;
                           return TMemoryStream::Borrow(it->second.data, it->second.size);
                         });
}
