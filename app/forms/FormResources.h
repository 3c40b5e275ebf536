#ifndef ZELM_FORMRESOURCES_H
#define ZELM_FORMRESOURCES_H

// Registers the forms' built-in pictures. They live in a static library, so
// a form names the resource before its first use to keep the initialiser in
// the program; repeated calls are harmless.
void initFormResources();

#endif
