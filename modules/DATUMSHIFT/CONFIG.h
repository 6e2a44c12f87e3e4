// The transformation configuration file: named blocks read into transforms through the
// structured file reader, one reader per block type.
#pragma once

#include <string>

#include "modules/DATUMSHIFT/TRANSFORM.h"

namespace structread {
class IStructuredFileReader;
}

namespace datumshift {

// Chains nest at most this deep; a deeper one is refused like one that names itself.
inline constexpr int kMaxChainDepth = 32;

// The folder of the module that holds this code, followed by "transfrm.cfg".
std::string ConfigFilePath();

// The block of that name in the configuration file, read by a structured file reader created
// by its class id: a new transform named after the block (the caller gives it back to the
// factory), or none.
clsCoordinateTransform* LoadTransform(const std::string& blockName);
// The same from the file given, read with the reader given.
clsCoordinateTransform* LoadTransform(structread::IStructuredFileReader& reader, const std::string& fileName,
                                      const std::string& blockName);

// The readers of the block types, each given the reader on the block's head line.
clsCoordinateTransform* CreateEToC(structread::IStructuredFileReader& reader);
clsCoordinateTransform* EToEReader(structread::IStructuredFileReader& reader);
// The chain's own block name, so that a chain that names itself is refused.
clsCoordinateTransform* ChainReader(structread::IStructuredFileReader& reader, const std::string& blockName);
clsCoordinateTransform* RSTransformReader(structread::IStructuredFileReader& reader);
clsCoordinateTransform* SPCReader(structread::IStructuredFileReader& reader);
clsCoordinateTransform* UTMReader(structread::IStructuredFileReader& reader);

}  // namespace datumshift
