#ifndef TESTS_PARLUXKIT_SENDFAULT_H
#define TESTS_PARLUXKIT_SENDFAULT_H

// Makes one datagram send of the library fail: once armed, the sendto call
// numbered failAt (counting from 0) returns -1 with ENOBUFS. This test
// program's own sendto stands in front of the C library's.
namespace SendFault {
void arm(int failAt);
void disarm();
}

#endif
