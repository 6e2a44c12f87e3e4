#pragma once

namespace AUTOSAVE_MODULE { void InitAutoSave(bool reset, bool resetFull); }
