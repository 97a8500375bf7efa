#pragma once

// Everything a file that describes or looks up component classes needs: value traits, class
// descriptions and the type registry.

#include "platform/engine/ClassDescription.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/engine/ValueTraits.h"
