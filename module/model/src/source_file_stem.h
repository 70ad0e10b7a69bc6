#pragma once

#include <string>
#include <string_view>

namespace tessarin::model::fea {

// The name of the file a source path names, without directories and
// extension, read as a Windows path whatever the platform: calculation runs
// record the paths of the machines they ran on. "C:\runs\bridge.dat" and
// "//server/share/bridge.dat" both give "bridge".
std::string source_file_stem(std::string_view source);

}  // namespace tessarin::model::fea
