#pragma once
// PARAM.DAT: ten numbered sets of the rendering parameters, one 64-byte record each
// (ten little-endian floats in box order, then 24 bytes never touched), no header.

#include <array>
#include <cstdint>
#include <string>

#include "frame/operator_dialogs.h"
#include "volume/render_parameters.h"

namespace kestrave::volume {

constexpr int kParameterRecordBytes = 64;
constexpr int kParameterSetCount = 10;

// Written at offset 0 whenever the file is shorter than 16 bytes.
constexpr RenderParameterSet kDefaultParameterSet{
    {5.0f, -15.0f, 30.0f, 30.0f, 0.7f, 60.0f, 0.95f, 0.5f, 150.0f, 400.0f}};

// What the boxes show before the file is read.
const ParameterTexts& designDefaultTexts();

// A set as the boxes show it after a load: whole numbers, and two decimals for rs and the
// diffuse and specular weights.
ParameterTexts parameterTexts(const RenderParameterSet& set);

class ParameterFile {
 public:
  enum Mode : int16_t { kLoadFirstSet = 0, kLoadWithPrompt = 1, kSaveWithPrompt = 2 };

  // `alreadyReported`: the operator knows the folder is not writable; it is not reported again.
  explicit ParameterFile(std::string path, bool alreadyReported = false)
      : path_(std::move(path)), reported_(alreadyReported) {}

  // ParameterFileAccess: loads a set into `boxes` or saves `boxes` as a set; the set number
  // is asked for in modes 1 and 2. A folder where the file cannot be written is reported
  // once; the boxes then keep what they show.
  void ParameterFileAccess(int16_t mode, ParameterTexts& boxes, int16_t& parameterSetNumber,
                           frame::OperatorDialogs& dialogs);

  const std::string& path() const { return path_; }

 private:
  bool ensureDefaultSet(frame::OperatorDialogs& dialogs);
  void reportOnce(frame::OperatorDialogs& dialogs, const std::string& reason);

  std::string path_;
  bool reported_ = false;
};

}  // namespace kestrave::volume
