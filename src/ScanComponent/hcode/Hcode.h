#pragma once
// The H-code decoding library: a small C interface. A handle lives for one decode call.
// Every function returns 0 on success.

#ifdef __cplusplus
extern "C" {
#endif

typedef struct HcodeHandle HcodeHandle;

// Allocates a handle with work buffers for images of at most maxWidth x maxHeight
// pixels. Returns 1 and logs "memory not enough!" when an allocation fails; the handle
// (when one could be made) must still be destroyed.
int Hcode_Create(HcodeHandle** handle, int maxWidth, int maxHeight);

// Stores the origin flag (1: rows as delivered; 0: rows bottom-up) and resets the log.
int Hcode_Set_Origin(HcodeHandle* handle, int origin);

// Decodes an 8-bit grey image (rows without gaps). On success returns 0, writes the
// zero-terminated text to out (capacity *length bytes) and sets *length to the
// character count; otherwise -1.
int Hcode_Decode_gray(HcodeHandle* handle, const unsigned char* gray, int width, int height, char* out, int* length);

// Frees the handle and everything it holds.
int Hcode_Destroy(HcodeHandle* handle);

// The numbered message log of the last call (zero-terminated, at most 2048 bytes).
const char* Hcode_Get_Log(const HcodeHandle* handle);

#ifdef __cplusplus
}
#endif
