/*
 * Defines the input image and settings; reads beyond BUF give 0.
 */
#include "image.h"

uint8_t BUF[BUFSIZE];
uint16_t NUMREAD;
uint16_t POS;
int16_t ELTOLAS;
uint8_t TRCK;

uint8_t BYTEAT(long i) { return i >= 0 && i < (long)BUFSIZE ? BUF[i] : 0; }
