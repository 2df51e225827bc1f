#pragma once
// Messages between the program and its DICOM decoding worker: values packed one after another
// in host byte order (both ends are the same build on the same machine). Reading checks every
// length, so a short or damaged message reads as a failure, never past its end.

#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>

namespace kestrave::frame {

class MessageWriter {
 public:
  template <typename Number>
  MessageWriter& put(Number value) {
    static_assert(std::is_arithmetic_v<Number>);
    bytes_.append(reinterpret_cast<const char*>(&value), sizeof value);
    return *this;
  }
  MessageWriter& putText(const std::string& text) {
    put(static_cast<uint32_t>(text.size()));
    bytes_ += text;
    return *this;
  }
  MessageWriter& putBytes(const void* data, size_t count) {
    bytes_.append(static_cast<const char*>(data), count);
    return *this;
  }
  const std::string& bytes() const { return bytes_; }
  std::string take() { return std::move(bytes_); }

 private:
  std::string bytes_;
};

class MessageReader {
 public:
  explicit MessageReader(const std::string& bytes) : bytes_(bytes) {}

  template <typename Number>
  bool get(Number& value) {
    static_assert(std::is_arithmetic_v<Number>);
    if (!ok_ || bytes_.size() - position_ < sizeof value) return ok_ = false;
    std::memcpy(&value, bytes_.data() + position_, sizeof value);
    position_ += sizeof value;
    return true;
  }
  bool getText(std::string& text) {
    uint32_t length = 0;
    if (!get(length) || bytes_.size() - position_ < length) return ok_ = false;
    text.assign(bytes_.data() + position_, length);
    position_ += length;
    return true;
  }
  bool getBytes(void* data, size_t count) {
    if (!ok_ || bytes_.size() - position_ < count) return ok_ = false;
    std::memcpy(data, bytes_.data() + position_, count);
    position_ += count;
    return true;
  }
  bool ok() const { return ok_; }
  bool atEnd() const { return position_ == bytes_.size(); }

 private:
  const std::string& bytes_;
  size_t position_ = 0;
  bool ok_ = true;
};

}  // namespace kestrave::frame
