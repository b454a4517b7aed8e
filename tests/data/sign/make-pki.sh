#!/bin/sh
# The test signers, made fresh in DIR with the openssl command line: a CA,
# RSA and EC signers, one expired, one not yet valid, one whose key usage
# forbids signing, a time-stamp authority, and PKCS#12 files (one in the
# old RC2 encryption). Passwords: "secret".
set -eu
dir=$1
cd "$dir"
mkdir -p ca/new
: > ca/index.txt
echo 1000 > ca/serial
cat > ca.cnf <<'CNF'
[ ca ]
default_ca = test_ca
[ test_ca ]
dir = ./ca
database = $dir/index.txt
new_certs_dir = $dir/new
serial = $dir/serial
certificate = ./ca.crt
private_key = ./ca.key
default_md = sha256
policy = anything
unique_subject = no
copy_extensions = none
[ anything ]
commonName = supplied
organizationName = optional
[ req ]
distinguished_name = dn
prompt = no
[ dn ]
CN = unused
[ v3_ca ]
basicConstraints = critical, CA:true
keyUsage = critical, keyCertSign, cRLSign
subjectKeyIdentifier = hash
[ signer ]
basicConstraints = CA:false
keyUsage = critical, digitalSignature, nonRepudiation
subjectKeyIdentifier = hash
authorityKeyIdentifier = keyid
[ encipher_only ]
basicConstraints = CA:false
keyUsage = critical, keyEncipherment
[ tsa ]
basicConstraints = CA:false
keyUsage = critical, digitalSignature
extendedKeyUsage = critical, timeStamping
[ tsa_section ]
default_tsa = tsa1
[ tsa1 ]
serial = ./tsaserial
crypto_device = builtin
signer_cert = ./tsa.crt
certs = ./ca.crt
signer_key = ./tsa.key
signer_digest = sha256
default_policy = 1.2.3.4.1
digests = sha256, sha384, sha512
accuracy = secs:1
ordering = yes
tsa_name = yes
ess_cert_id_chain = no
ess_cert_id_alg = sha256
CNF
echo 01 > tsaserial

openssl req -x509 -new -newkey rsa:2048 -nodes -keyout ca.key -out ca.crt -days 3650 \
  -subj "/CN=Sigilcraft Test CA/O=Sigilcraft Tests" -config ca.cnf -extensions v3_ca 2>/dev/null

# name keyspec subject extensions startdate enddate
issue() {
  name=$1 spec=$2 subj=$3 ext=$4 start=$5 end=$6
  openssl genpkey $spec -out "$name.key" 2>/dev/null
  openssl req -new -key "$name.key" -subj "$subj" -out "$name.csr" -config ca.cnf
  openssl ca -batch -config ca.cnf -extensions "$ext" -startdate "$start" -enddate "$end" \
    -in "$name.csr" -out "$name.crt" -notext 2>/dev/null
}
now=$(date -u -d '-1 day' +%Y%m%d%H%M%SZ)
later=$(date -u -d '+2 years' +%Y%m%d%H%M%SZ)
issue rsa "-algorithm RSA -pkeyopt rsa_keygen_bits:2048" "/CN=Zhang Wei/O=Example Trading Co" signer "$now" "$later"
issue ec "-algorithm EC -pkeyopt ec_paramgen_curve:P-256" "/CN=Li Na/O=Example Bank" signer "$now" "$later"
issue expired "-algorithm EC -pkeyopt ec_paramgen_curve:P-256" "/CN=Old Signer" signer 20200101000000Z 20210101000000Z
issue future "-algorithm EC -pkeyopt ec_paramgen_curve:P-256" "/CN=Future Signer" signer 20990101000000Z 20991231000000Z
issue encipher "-algorithm EC -pkeyopt ec_paramgen_curve:P-256" "/CN=Encipher Only" encipher_only "$now" "$later"
issue tsa "-algorithm EC -pkeyopt ec_paramgen_curve:P-256" "/CN=Sigilcraft Test TSA/O=Sigilcraft Tests" tsa "$now" "$later"

for n in rsa ec expired future encipher; do
  openssl pkcs12 -export -inkey "$n.key" -in "$n.crt" -certfile ca.crt -name "$n" -out "$n.p12" -passout pass:secret
done
openssl pkcs12 -export -legacy -inkey rsa.key -in rsa.crt -certfile ca.crt -name legacy -out legacy.p12 \
  -passout pass:secret 2>/dev/null
openssl pkey -in rsa.key -aes256 -passout pass:secret -out rsa-encrypted.key
printf 'secret\n' > pass.txt
printf 'wrong\n' > wrong-pass.txt

# pdfsig's trust: an NSS database that trusts the CA.
mkdir -p nss
certutil -N -d sql:nss --empty-password
certutil -A -d sql:nss -n testca -t CT,C,C -i ca.crt
