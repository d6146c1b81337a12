// A library for the export look-up tests, built twice (A and B) with a
// different answer each.
extern "C" __attribute__((visibility("default"))) int DynloadFixture_Answer()
{
    return ZQ_FIXTURE_ANSWER;
}
