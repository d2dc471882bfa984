#ifndef IMAGING_TIFFLIBRARY_H
#define IMAGING_TIFFLIBRARY_H

// Process-wide set-up of the TIFF library, done once whatever the number of
// threads that ask: no warnings, and error messages to the standard error only.
void setUpTiffLibrary();

#endif
