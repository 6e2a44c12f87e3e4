// The feature face (IMapFeature): to be built.
#pragma once
