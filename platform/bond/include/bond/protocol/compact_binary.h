// The header under which programs include the Compact Binary reader and
// writer together.
#pragma once

#include <bond/protocol/compact_binary_reader.h>
#include <bond/protocol/compact_binary_writer.h>
