// The test customer library: two functions without arguments that count
// their calls.
extern "C" {
int g_custCalls = 0;
void CustCountOne() { g_custCalls += 1; }
void CustCountTen() { g_custCalls += 10; }
int CustCalls() { return g_custCalls; }
}
