# The sales conversion as a user would write it in awk: what corvane's
# ChangXiaoTaxFile does, for comparison in bench/run.sh. Run with LC_ALL=C:
#   awk -v out=DECLARATION -f bench/sales.awk LIST
# (It ignores the 15 and 23 byte limits of the tokens, which realistic lists
# never reach.)
BEGIN { period = "00000000"; body = out ".body"; printf "" > body }
{
    sub(/\r$/, "")
    if (NF < 9) next
    flag = substr($1, 1, 1) == "#" ? 1 : 0
    date = $4
    if (length(date) != 8) {
        v = int(date)
        date = (int(v / 10000) >= 80 ? 19000000 : 20000000) + v % 1000000
    }
    amount = $7 + 0
    tax = $8 + 0
    rate = 0
    if (amount > 0.005 || amount < -0.005) {
        r = tax / amount
        if (r >= 0.005 && r <= 1.005) rate = r
    }
    if ((date "") > period) period = date ""
    printf "%s\t%s\t%s\t%s\t%.2f\t%s\t%s\t%s\t\t\r\n", $2, $3, date, $7, rate, $8, $5, flag > body
}
END {
    close(body)
    printf "Corvane_XiaoXiang\r\n%s01\r\n", substr(period, 1, 6) > out
    close(out)
    system("cat '" body "' >> '" out "'; rm -f '" body "'")
}
