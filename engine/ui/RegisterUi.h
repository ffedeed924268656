// Registers the UI toolkit's classes, fields, operations and enumerations
// under the names scene files and the automation protocol use (and the input
// system's key names). Call it once at start-up with TypeRegistry::Global().
//
// Rich-text labels are their own class, "RichText", a kind of "Text": a
// reference to a Text finds a RichText too.
#pragma once

class TypeRegistry;

void RegisterUiTypes(TypeRegistry& reg);
