#include "testsupport.h"

class ServerSetup : public DatabaseSuite {};

// The orafce names the client writes (dual, nvl) answer on the suite database
// with the platform's search path.
TEST_F(ServerSetup, OrafceDualAnswersOnSearchPath) {
    EXPECT_EQ(sql("select count(*) from dual"), "1");
    EXPECT_EQ(sql("select nvl(null::text, 'x') from dual"), "x");
    EXPECT_EQ(sql("show search_path"), "\"$user\", public, oracle");
    EXPECT_EQ(sql("select extname from pg_extension where extname = 'orafce'"), "orafce");
}
