// Registers the engine's media components - audio sources, animators, spline
// paths and movers, cameras - and their enumerations with the type registry,
// under the names that scene files and the automation protocol use.
#pragma once

class TypeRegistry;

void RegisterMediaTypes(TypeRegistry& reg);
