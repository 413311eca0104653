/* The tempoprobe library: measures the tempo (BPM) of a stream of samples pushed into it one
 * at a time. The program reaches it only through these nine C entry points (loaded with
 * dlopen/dlsym); everything else inside libtempoprobe.so is hidden.
 *
 * Samples are floats on the scale of 16-bit PCM (full scale +-32767) at 44100 per second;
 * the instance clock is samples received / 44.1 milliseconds.
 *
 * Analysis parameters (BPM_getParameter / BPM_setParameter):
 *   0 tempo in BPM (0 until found)            read only
 *   1 confidence, read capped at 99           read only
 *   2 beat counter 1..4 (0 before the first)  read only
 *   3 time of the latest beat tick, ms        read only
 *   4 any write resets the analysis (the clock and the frame buffers stay); reads 0
 *   5 comb analyser on (value > 0.5) / off; on at creation; reads 1 or 0
 *   6 band-envelope analysers on / off; off at creation; reads 1 or 0
 *   7 lowest tempo the onset lists accept (80); write only, reads 0
 *   8 highest tempo the onset lists accept (190); write only, reads 0
 *   other ids read 0, writes change nothing.
 *
 * Frame parameters (BPM_getFFTParameter / BPM_setFFTParameter); values are truncated
 * toward zero first:
 *   0 frame length: only 1024 is accepted (the transform is a fixed 1024-point FFT);
 *   1 number of overlapping frame buffers: 1 to 16 (2 at creation);
 *   2 window type: 0 four-term Nuttall, 1 Hamming-type (1 at creation).
 * An accepted write rebuilds the frame buffers at once (zeroed, buffer b starting at
 * b * length / count, window recomputed) and returns 1. Any other value (a length other
 * than 1024, a count outside 1..16, a window type other than 0 and 1, NaN) is rejected:
 * the call returns 0 and leaves the instance exactly as it was. Other ids return 0 and
 * change nothing.
 *
 * One instance must be used by one thread at a time. No call allocates after BPM_Create,
 * starts a thread or touches a file.
 */
#ifndef TEMPOPROBE_H
#define TEMPOPROBE_H

#ifdef __cplusplus
extern "C" {
#endif

#define TEMPOPROBE_API __attribute__((visibility("default")))

/* A new instance with the initial parameters and its clock at 0; null when memory runs out. */
TEMPOPROBE_API void* BPM_Create(void);
/* Frees the instance; a null handle does nothing. */
TEMPOPROBE_API void BPM_Destroy(void* handle);
/* Appends one sample; all analysis happens here. */
TEMPOPROBE_API void BPM_AddSample(void* handle, float sample);
TEMPOPROBE_API double BPM_getParameter(void* handle, int id);
/* Returns the new state for ids 5 and 6; 0 otherwise (callers ignore it). */
TEMPOPROBE_API int BPM_setParameter(void* handle, int id, double value);
TEMPOPROBE_API double BPM_getFFTParameter(void* handle, int id);
/* Returns 1 when the value was accepted, 0 when it was rejected (callers ignore it). */
TEMPOPROBE_API int BPM_setFFTParameter(void* handle, int id, double value);
/* Element reads for hosts that cannot read through a pointer themselves. */
TEMPOPROBE_API short getShortIntFromArray(const short* values, int index);
TEMPOPROBE_API float getFloatFromArray(const float* values, int index);

#ifdef __cplusplus
}
#endif

#endif
