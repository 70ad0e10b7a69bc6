// The one include for generated code and its users.
#pragma once

#include <boost/uuid/uuid.hpp>

#include <bond/core/blob.h>
#include <bond/core/bonded.h>
#include <bond/core/exception.h>
#include <bond/core/maybe.h>
#include <bond/core/nullable.h>
#include <bond/core/schema.h>
#include <bond/core/serialize.h>
#include <bond/core/types.h>
#include <bond/ext/bytes.h>
#include <bond/stream/input_buffer.h>
#include <bond/stream/output_buffer.h>
#include <bond/stream/scratch_buffer.h>
